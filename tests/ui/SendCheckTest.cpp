/*
 * Checks the comparison of a sent document with the one the device holds. Each case copies the
 * sent document, changes the copy and compares the resulting description word for word. The same
 * pair then goes through ShowSendCheck with a scripted prompter, which must get a short note when
 * nothing differs and a titled text otherwise.
 */
#include "ui/SendCheck.h"

#include "model/ImageLayout.h"
#include "model/Mmt8Document.h"
#include "model/Mmt8Event.h"
#include "tests/ui/ScriptedPrompter.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

CMmt8Document Sent() {
    CMmt8Document document;
    document.parts[2].SetName("GROOVE");
    document.parts[2].beatCount = 4;
    document.parts[2].tracks[0].AppendEvent(CMmt8Event::Note(0, 36, 100, 20));
    document.songs[0].AppendStep(2, 0xFF);
    return document;
}

TEST(SendCheck, SaysWhetherTheDeviceHoldsWhatWasSent) {
    const struct {
        const char* name;
        std::function<void(CMmt8Document&)> change;
        const char* text;
    } cases[] = {
        {"the same", [](CMmt8Document&) {}, "The device holds exactly what was sent\n"},
        {"the device's own current song",
         [](CMmt8Document& held) { held.systemBlock[kCurrentSongField] ^= 1; },
         "The device holds exactly what was sent\n"},
        {"one note changed",
         [](CMmt8Document& held) {
             // Only the note number differs, 36 against 37, so the event counts as changed and not
             // as added or lost.
             held.parts[2].tracks[0].events[0] = CMmt8Event::Note(0, 37, 100, 20);
         },
         "The device holds something else than was sent:\nPart 02 \"GROOVE\"\n"
         "  track 1: events 1 changed, first at 1:1:0\n"},
        {"a song lost", [](CMmt8Document& held) { held.songs[0] = CMmt8Song{}; },
         "The device holds something else than was sent:\nSong 00 \"\"\n"
         "  only in what was sent\n"},
    };
    for (const auto& c : cases) {
        const CMmt8Document sent = Sent();
        CMmt8Document held = sent;
        c.change(held);
        EXPECT_EQ(DescribeSendCheck(sent, held), c.text) << c.name;

        test::ScriptedPrompter prompter;
        ShowSendCheck(sent, held, prompter);
        const bool same = std::string(c.text) == kSendCheckSame;
        EXPECT_EQ(prompter.notes.size(), same ? 1u : 0u) << c.name;
        // ASSERT stops here on a wrong count, because texts[0] is read below.
        ASSERT_EQ(prompter.texts.size(), same ? 0u : 1u) << c.name;
        if (!same) {
            EXPECT_EQ(prompter.texts[0].title, "What the device holds");
            EXPECT_EQ(prompter.texts[0].text, c.text);
        }
    }
}

} // namespace
