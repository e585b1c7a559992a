/*
 * Checks that the listener takes an open input only while nothing else uses it, hands out each
 * complete dump and then goes on listening. The fixture sends bytes over the cable and polls Tick,
 * whose argument says whether the input is taken. Tick does all the work: it starts reception,
 * looks through what has arrived and clears it away.
 */
#include "midi/DumpListener.h"

#include "MidiTestSupport.h"
#include "model/ImageCodec.h"
#include "model/Mmt8Document.h"

#include <gtest/gtest.h>

namespace {

class DumpListenerTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(rig.in.OpenByName("Cable")); }
    // Ticks until the listener gives a dump, as the window's watch does.
    std::optional<std::vector<uint8_t>>
    Caught(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        std::optional<std::vector<uint8_t>> caught;
        // The result is stored while it is tested, since a later Tick would not give the same dump
        // again.
        test::WaitUntil([&] { return (caught = listener.Tick(false)).has_value(); }, limit);
        return caught;
    }
    test::VirtualRig rig;
    // Refers to the rig's input, so it has to be declared after the rig.
    CDumpListener listener{rig.in};
    std::vector<uint8_t> dump = EncodeDump(CMmt8Document{});
};

TEST_F(DumpListenerTest, ListensOnlyWhileNothingElseHasTheInput) {
    EXPECT_FALSE(listener.Tick(true));
    EXPECT_FALSE(rig.in.IsReceiving());
    EXPECT_FALSE(listener.Tick(false));
    EXPECT_TRUE(rig.in.IsReceiving());
    rig.in.Close();
    EXPECT_FALSE(listener.Tick(false));
}

TEST_F(DumpListenerTest, CatchesEachCompleteDumpAndListensOn) {
    listener.Tick(false);
    rig.cable->Send(test::Message(40));
    rig.cable->Send(dump);
    EXPECT_EQ(Caught(), dump);
    EXPECT_TRUE(rig.in.IsReceiving());
    EXPECT_EQ(rig.in.GetMessageCount(), 0u);
    // One that has not ended yet waits for its end.
    const std::vector<uint8_t> head(dump.begin(), dump.begin() + 100);
    rig.cable->Send(head);
    EXPECT_FALSE(Caught(std::chrono::milliseconds(200)));
    rig.cable->Send(std::span(dump).subspan(100));
    EXPECT_EQ(Caught(), dump);
    // A Receive that took the input over and stopped it leaves it to the listener again.
    rig.in.StopReceive();
    EXPECT_FALSE(listener.Tick(false));
    EXPECT_TRUE(rig.in.IsReceiving());
}

TEST_F(DumpListenerTest, OtherMessagesDoNotPileUp) {
    listener.Tick(false);
    // Runs up to and including the limit, which sends one message more than it allows.
    for (uint32_t i = 0; i <= CDumpListener::kMessageLimit; ++i)
        rig.cable->Send(test::Message(10));
    ASSERT_TRUE(
        test::WaitUntil([&] { return rig.in.GetMessageCount() > CDumpListener::kMessageLimit; }));
    EXPECT_FALSE(listener.Tick(false));
    EXPECT_EQ(rig.in.GetMessageCount(), 0u);
    EXPECT_TRUE(rig.in.IsReceiving());
}

} // namespace
