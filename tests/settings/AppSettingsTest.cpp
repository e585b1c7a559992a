/*
 * Checks how program settings, import options, window layout and the recent-file list travel
 * between typed registry values and plain structs or fields. A test typically puts raw values into
 * a fresh key, runs the reader, and compares both the resulting fields and what the key then
 * holds. CAppSettings loads in its constructor and stores its fields in its destructor, so tests
 * of exit behaviour close an inner scope before looking at the key. The key is declared before the
 * settings because it must still exist when that destructor runs. The other settings are moved by
 * explicit read and write calls, which do nothing at scope end.
 */
#include "settings/AppSettings.h"
#include "settings/RecentFileList.h"

#include "tests/support/TestSupport.h"

#include "tests/settings/RegistryFixtures.h"

#include <gtest/gtest.h>

using test::kKey;
using test::kRecent;
using test::MemoryKey;
using test::Number;
using test::Text;

namespace {

struct Expected {
    const char* name;
    uint32_t type;
    std::vector<uint8_t> data;
};

// The order is part of the expectation: ExpectDefaults compares by position, so a new setting must
// be inserted here at the place where the program creates it.
const std::vector<Expected> kDefaults = {
    {"LoadDeviceOnStart", kRegNumber, Number(0)},
    {"LoadLastFileOnStart", kRegNumber, Number(0)},
    {"ShowToolBarButtonText", kRegNumber, Number(0)},
    {"ShowMidiNoteName", kRegNumber, Number(1)},
    {"ShowMidiProgramName", kRegNumber, Number(1)},
    {"ShowMidiControllerName", kRegNumber, Number(1)},
    {"MidiInDevice", kRegText, Text("")},
    {"MidiInBufSize", kRegNumber, Number(256)},
    {"MidiInBufNumber", kRegNumber, Number(64)},
    {"MidiOutDevice", kRegText, Text("")},
    {"MidiOutBufSize", kRegNumber, Number(256)},
    {"MidiOutBufNumber", kRegNumber, Number(64)},
    {"MidiOutSyxDelay", kRegNumber, Number(100)},
    {"MidiOutBufDelay", kRegNumber, Number(10)},
    {"FixedFontName", kRegText, Text("Courier")},
    {"FixedFontSize", kRegNumber, Number(10)},
};

void ExpectDefaults(const CRegistryKey& key) {
    const std::vector<const CRegistryValue*> values = key.GetStore().Values(kKey);
    // A different count would let the loop index past the end of kDefaults. ASSERT returns from
    // this helper only; the calling test carries on.
    ASSERT_EQ(values.size(), kDefaults.size());
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values[i]->name, kDefaults[i].name);
        EXPECT_EQ(values[i]->type, kDefaults[i].type) << kDefaults[i].name;
        EXPECT_EQ(values[i]->data, kDefaults[i].data) << kDefaults[i].name;
    }
}

// The first start creates every value of the table with its default, in the table's order.
TEST(AppSettings, FirstStartStoresEveryDefault) {
    MemoryKey key;
    {
        CAppSettings settings(key);
        // Checked while the object is still alive, which proves that the constructor itself writes
        // the defaults.
        ExpectDefaults(key);
        EXPECT_EQ(settings.currentNode, NodeKey{});
        EXPECT_EQ(settings.commandLine, "");
        EXPECT_EQ(settings.fixedFontName, "Courier");
        EXPECT_EQ(settings.fixedFontSize, 10u);
    }
    // The destructor has now stored the fields again; unchanged settings must leave the same
    // values, types and order.
    ExpectDefaults(key);
}

TEST(AppSettings, MidiSettingsAreTheFields) {
    MemoryKey key;
    key.Put("MidiInDevice", kRegText, Text("ALSA UM-ONE:UM-ONE MIDI 1"));
    key.Put("MidiOutSyxDelay", kRegNumber, Number(250));
    CAppSettings settings(key);
    // Changed after loading, so the 0 expected below shows that GetMidiSettings takes the current
    // field and not the 10 that was stored as default.
    settings.midiOutBufDelay = 0;
    const MidiSettings midi = settings.GetMidiSettings();
    EXPECT_EQ(midi.midiInDevice, "ALSA UM-ONE:UM-ONE MIDI 1");
    EXPECT_EQ(midi.midiInBufSize, 256u);
    EXPECT_EQ(midi.midiInBufNumber, 64u);
    EXPECT_EQ(midi.midiOutDevice, "");
    EXPECT_EQ(midi.midiOutBufSize, 256u);
    EXPECT_EQ(midi.midiOutBufNumber, 64u);
    EXPECT_EQ(midi.midiOutSyxDelay, 250u);
    EXPECT_EQ(midi.midiOutBufDelay, 0u);
}

// One stored number and its fate. Keeping the field and the later stored value apart shows whether
// a rejected number is also replaced in the key.
struct RangeCase {
    const char* name;
    uint32_t stored;
    uint32_t used;   // the field after start-up
    uint32_t atExit; // the stored number after exit
};

// Ranges are inclusive; a number outside them is ignored and the default written over it.
TEST(AppSettings, NumbersOutsideTheirRangeAreIgnored) {
    // Rows sit on both sides of a limit where there is one: buffer sizes accept 64 to 65535, so 63
    // and 65536 give 256. Flags accept just 0 and 1. ShowMidiNoteName with 7 gives 1 because that
    // is its default, not because 7 counts as true; LoadDeviceOnStart with 2 gives 0 for the same
    // reason. FixedFontSize takes even 0 and 0xffffffff.
    const RangeCase cases[] = {
        {"MidiInBufSize", 32, 256, 256},
        {"MidiInBufSize", 70000, 256, 256},
        {"MidiInBufSize", 63, 256, 256},
        {"MidiInBufSize", 64, 64, 64},
        {"MidiInBufSize", 65535, 65535, 65535},
        {"MidiInBufSize", 65536, 256, 256},
        {"MidiOutBufSize", 0, 256, 256},
        {"MidiInBufNumber", 0, 64, 64},
        {"MidiInBufNumber", 1, 1, 1},
        {"MidiInBufNumber", 1024, 1024, 1024},
        {"MidiOutBufNumber", 1025, 64, 64},
        {"MidiOutSyxDelay", 0, 0, 0},
        {"MidiOutSyxDelay", 1000, 1000, 1000},
        {"MidiOutSyxDelay", 1001, 100, 100},
        {"MidiOutBufDelay", 0xffffffff, 10, 10},
        {"LoadDeviceOnStart", 2, 0, 0},
        {"LoadDeviceOnStart", 1, 1, 1},
        {"ShowMidiNoteName", 0, 0, 0},
        {"ShowMidiNoteName", 7, 1, 1},
        {"FixedFontSize", 0, 0, 0},
        {"FixedFontSize", 0xffffffff, 0xffffffff, 0xffffffff},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ' ' << c.stored);
        // A new key for each row keeps the value stored by the previous row from affecting this
        // one.
        MemoryKey key;
        key.Put(c.name, kRegNumber, Number(c.stored));
        {
            CAppSettings settings(key);
            const auto& all = CAppSettings::Settings();
            // Finding the setting by name lets one loop check fields of different types through
            // their text form. Building a std::string makes this compare characters, as c.name is
            // a bare pointer.
            const auto it = std::find_if(all.begin(), all.end(), [&](const auto& s) {
                return std::string(s.name) == c.name;
            });
            // Stops the test before the end iterator would be dereferenced.
            ASSERT_NE(it, all.end());
            EXPECT_EQ(settings.GetValueText(*it), std::to_string(c.used));
        }
        // The settings object is gone here, so this sees what its destructor left behind.
        EXPECT_EQ(key.Stored(c.name)->data, Number(c.atExit));
    }
}

// A text where a number belongs is read as raw bytes when it has at most 4 of them.
TEST(AppSettings, TextWhereANumberBelongs) {
    MemoryKey key;
    // The bytes are 0x0c and the terminating zero, which read as a little-endian number give 12.
    key.Put("FixedFontSize", kRegText, Text("\x0c"));   // 2 bytes: 12
    // Four letters plus the terminating zero make five bytes, one more than a number can hold, so
    // the default 64 applies.
    key.Put("MidiInBufNumber", kRegText, Text("abcd")); // 5 bytes: unreadable
    CAppSettings settings(key);
    EXPECT_EQ(settings.fixedFontSize, 12u);
    EXPECT_EQ(settings.midiInBufNumber, 64u);
    // Overwritten with the default number at once, not only at exit.
    EXPECT_EQ(key.Stored("MidiInBufNumber")->type, kRegNumber);
    EXPECT_EQ(key.Stored("MidiInBufNumber")->data, Number(64));
    EXPECT_EQ(key.Stored("FixedFontSize")->type, kRegText); // read, never written
}

TEST(AppSettings, TooLongPortNameIsReplacedAtOnce) {
    MemoryKey key;
    // The limit is 255 characters: this name is one too long and falls back to the empty default,
    // while the 255 characters of the output port are kept whole.
    key.Put("MidiInDevice", kRegText, Text(std::string(256, 'p')));
    key.Put("MidiOutDevice", kRegText, Text(std::string(255, 'q')));
    CAppSettings settings(key);
    EXPECT_EQ(settings.midiInDevice, "");
    // The settings object still exists, so the replacement must have come from its constructor.
    EXPECT_EQ(key.Stored("MidiInDevice")->data, Text(""));
    EXPECT_EQ(settings.midiOutDevice, std::string(255, 'q'));
}

// The font is changed only in the stored file; what the program does to the fields is not
// written back.
TEST(AppSettings, FontIsNeverWrittenBack) {
    MemoryKey key;
    key.Put("FixedFontName", kRegText, Text("DejaVu Sans Mono"));
    key.Put("FixedFontSize", kRegNumber, Number(13));
    {
        CAppSettings settings(key);
        EXPECT_EQ(settings.fixedFontName, "DejaVu Sans Mono");
        EXPECT_EQ(settings.fixedFontSize, 13u);
        settings.fixedFontName = "Changed";
        settings.fixedFontSize = 99;
        // These two fields are the counter-check: they must reach the key at exit, otherwise the
        // unchanged font would prove nothing.
        settings.midiOutDevice = "JACK system:midi_playback_1";
        settings.loadLastFileOnStart = true;
    }
    EXPECT_EQ(key.Stored("FixedFontName")->data, Text("DejaVu Sans Mono"));
    EXPECT_EQ(key.Stored("FixedFontSize")->data, Number(13));
    EXPECT_EQ(key.Stored("MidiOutDevice")->data, Text("JACK system:midi_playback_1"));
    EXPECT_EQ(key.Stored("LoadLastFileOnStart")->data, Number(1));
}

// Through a real file: changed settings come back at the next start, hand edits are taken.
TEST(AppSettings, SurviveARestart) {
    test::TempDir dir;
    const std::string path = dir.File("Tamsel/Orvane.reg");
    {
        // Locals are destroyed in reverse order, so the settings store their fields while this key
        // is still there. The file is read only after both are gone.
        CRegistryKey key("Tamsel", "Orvane", path);
        CAppSettings settings(key);
        settings.midiInDevice = "Simulated MMT-8";
        settings.midiOutBufDelay = 0;
    }
    std::vector<uint8_t> bytes = test::ReadFile(path);
    std::string text(bytes.begin(), bytes.end());
    // A number is written as eight hexadecimal digits: 0x100 is the default 256. The edit below
    // makes it 0x400, or 1024, which lies inside the accepted range and therefore survives the
    // next start.
    const std::string from = "\"MidiInBufSize\"=dword:00000100";
    // If the text were missing, find would return npos and the replace below would throw; this
    // fails with the file's content in the message instead.
    ASSERT_NE(text.find(from), std::string::npos) << text;
    text.replace(text.find(from), from.size(), "\"MidiInBufSize\"=dword:00000400");
    // The 9 covers the seven letters of the name and both quotation marks.
    text.replace(text.find("\"Courier\""), 9, "\"Monospace\"");
    test::WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
    {
        CRegistryKey key("Tamsel", "Orvane", path);
        CAppSettings settings(key);
        EXPECT_EQ(settings.midiInDevice, "Simulated MMT-8");
        EXPECT_EQ(settings.midiOutBufDelay, 0u);
        EXPECT_EQ(settings.midiInBufSize, 1024u);
        EXPECT_EQ(settings.fixedFontName, "Monospace");
    }
    // Read after the second exit, to show that storing the other settings leaves the hand-edited
    // font in the file.
    bytes = test::ReadFile(path);
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("\"FixedFontName\"=\"Monospace\""),
              std::string::npos);
}

TEST(AppSettings, ValueTextForListings) {
    MemoryKey key;
    CAppSettings settings(key);
    const auto all = CAppSettings::Settings();
    ASSERT_EQ(all.size(), 16u);
    // The positions are those of the defaults table, counted from 0: 7 is MidiInBufSize and 14 is
    // FixedFontName. Numbers are listed in decimal, texts in quotation marks.
    EXPECT_EQ(settings.GetValueText(all[7]), "256");
    EXPECT_EQ(settings.GetValueText(all[14]), "\"Courier\"");
}

TEST(ImportOptions, DefaultsAndTheBoolRule) {
    MemoryKey key;
    key.Put("ImportMarkersAsParts", kRegNumber, Number(2)); // ignored
    key.Put("ImportSysexEvents", kRegNumber, Number(1));
    ImportOptions options;
    ReadImportOptions(key, options);
    EXPECT_FALSE(options.importAftertouch);
    EXPECT_TRUE(options.importSysex);
    // The stored 2 is neither 0 nor 1, so the default, true, stays.
    EXPECT_TRUE(options.markersAsParts);
    EXPECT_FALSE(options.startAtZero);
    EXPECT_FALSE(options.ignoreChannelPrefix);
    EXPECT_TRUE(options.explodeType0);
    options.explodeType0 = false;
    options.importAftertouch = true;
    // Two options were changed since the read. The write must store all six, including those that
    // had no value before, and put a 1 over the unusable 2.
    WriteImportOptions(key, options);
    const std::pair<const char*, uint32_t> stored[] = {
        {"ImportAftertouchEvents", 1},  {"ImportSysexEvents", 1},
        {"ImportMarkersAsParts", 1},    {"ImportSetStartTimeToZero", 0},
        {"ImportIgnoreChannelSpec", 0}, {"ImportExplodeType0Midi", 0}};
    for (const auto& [name, value] : stored) {
        ASSERT_NE(key.Stored(name), nullptr) << name;
        EXPECT_EQ(key.Stored(name)->type, kRegNumber) << name;
        EXPECT_EQ(key.Stored(name)->data, Number(value)) << name;
    }
}

TEST(WindowPlacement, StoredAs44LittleEndianBytes) {
    MemoryKey key;
    WindowPlacement placement;
    EXPECT_FALSE(ReadWindowPlacement(key, placement));
    // Eleven four-byte fields make up the 44 bytes, and the first field holds that size itself.
    // The negative numbers test that signs survive the trip.
    placement = {44, 2, 3, -1, -1, -8, -30, 10, 20, 810, 620};
    WriteWindowPlacement(key, placement);
    const CRegistryValue* value = key.Stored("MainFramePlacement");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->type, kRegBinary);
    ASSERT_EQ(value->data.size(), 44u);
    // Sixteen bytes cover the first four fields, lowest byte first; the last of them is -1, stored
    // as four 0xff bytes.
    EXPECT_EQ(std::vector<uint8_t>(value->data.begin(), value->data.begin() + 16),
              (std::vector<uint8_t>{44, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0xff, 0xff, 0xff, 0xff}));
    WindowPlacement back;
    ASSERT_TRUE(ReadWindowPlacement(key, back));
    EXPECT_EQ(back.showCmd, 3u);
    EXPECT_EQ(back.maxY, -30);
    EXPECT_EQ(back.left, 10);
    EXPECT_EQ(back.bottom, 620);
}

TEST(WindowPlacement, AnotherSizeOrTypeCountsAsAbsent) {
    // Sizes one below and one above 44 fail with the right type, and the exact size fails with the
    // wrong type.
    for (const auto& [type, size] :
         {std::pair{kRegBinary, 43u}, std::pair{kRegBinary, 45u}, std::pair{kRegText, 44u}}) {
        MemoryKey key;
        key.Put("MainFramePlacement", type, std::vector<uint8_t>(size, 1));
        WindowPlacement placement;
        // A marker: bytes of 1 would turn this field into 0x01010101, so a 5 afterwards shows that
        // a failed read leaves the caller's struct alone.
        placement.left = 5;
        EXPECT_FALSE(ReadWindowPlacement(key, placement));
        EXPECT_EQ(placement.left, 5);
    }
}

TEST(SplitterPosition, FourBytesOr240) {
    MemoryKey key;
    EXPECT_EQ(ReadSplitterPosition(key), 240);
    EXPECT_EQ(key.Stored("SplitterPosition"), nullptr); // a failed read writes nothing
    WriteSplitterPosition(key, -5);
    // As a 32-bit number -5 is 0xfffffffb, stored lowest byte first.
    EXPECT_EQ(key.Stored("SplitterPosition")->data, (std::vector<uint8_t>{0xfb, 0xff, 0xff, 0xff}));
    EXPECT_EQ(ReadSplitterPosition(key), -5);
    // A number is refused even though 300 would be a usable position, because the value must be
    // binary. The next case has the right type but only two bytes.
    key.Put("SplitterPosition", kRegNumber, Number(300));
    EXPECT_EQ(ReadSplitterPosition(key), 240);
    key.Put("SplitterPosition", kRegBinary, {1, 2});
    EXPECT_EQ(ReadSplitterPosition(key), 240);
}

TEST(PartViewSettings, DefaultsRangesAndTheSplitterBytes) {
    MemoryKey key;
    PartViewSettings view;
    ReadPartViewSettings(key, view);
    EXPECT_TRUE(view.shown);
    EXPECT_EQ(view.listHeight, 0);
    EXPECT_EQ(view.beatsPerBar, 4u);
    EXPECT_EQ(view.gridStep, 2u);
    // Out of range or of another type: the default stays.
    const std::pair<const char*, std::pair<uint32_t, std::vector<uint8_t>>> bad[] = {
        {"ShowPartView", {kRegNumber, Number(2)}},
        {"PartViewBeatsPerBar", {kRegNumber, Number(17)}},
        {"PartViewGrid", {kRegNumber, Number(8)}},
        {"PartViewSplitterPosition", {kRegBinary, {1, 2}}}};
    for (const auto& [name, value] : bad)
        key.Put(name, value.first, value.second);
    // The struct already holds the defaults from the first read, so a bad value that slipped
    // through would show as a change.
    ReadPartViewSettings(key, view);
    EXPECT_EQ(view.shown, true);
    EXPECT_EQ(view.beatsPerBar, 4u);
    EXPECT_EQ(view.gridStep, 2u);
    EXPECT_EQ(view.listHeight, 0);
    // The fields are shown, listHeight, beatsPerBar and gridStep. 16 and 7 are the largest values
    // accepted, as 17 and 8 were refused above.
    WritePartViewSettings(key, {false, 212, 16, 7});
    EXPECT_EQ(key.Stored("PartViewSplitterPosition")->data, (std::vector<uint8_t>{212, 0, 0, 0}));
    EXPECT_EQ(key.Stored("ShowPartView")->data, Number(0));
    PartViewSettings back;
    ReadPartViewSettings(key, back);
    EXPECT_FALSE(back.shown);
    EXPECT_EQ(back.listHeight, 212);
    EXPECT_EQ(back.beatsPerBar, 16u);
    EXPECT_EQ(back.gridStep, 7u);
}

TEST(RecentFileList, AddKeepsFourMostRecentFirst) {
    CRecentFileList list;
    for (const char* path : {"/a.syx", "/b.syx", "/c.syx", "/d.syx", "/e.syx", "/c.syx"})
        list.Add(path);
    // Adding /e.syx to four entries drops the oldest, /a.syx, giving e, d, c, b. Adding /c.syx
    // again moves it to the front instead of listing it twice, so nothing more is dropped.
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{"/c.syx", "/e.syx", "/d.syx", "/b.syx"}));
    // Paths that differ only by letter case are different files here.
    list.Add("/C.syx");
    EXPECT_EQ(list.Entries().front(), "/C.syx");
    EXPECT_EQ(list.Entries().size(), 4u);
    // Takes away the /C.syx just added. The next call names a position beyond the end and must
    // change nothing.
    list.Remove(0);
    list.Remove(10);
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{"/c.syx", "/e.syx", "/d.syx"}));
}

TEST(RecentFileList, WriteAndReadBack) {
    MemoryKey key;
    // Left over from a longer list; Write has to remove it, or an old path would stay in the key.
    key.GetStore().SetValue(kRecent, "Document16", kRegText, Text("/stale.syx"));
    CRecentFileList list;
    list.Add("/old.syx");
    list.Add("/new.syx");
    list.Write(key);
    const std::vector<const CRegistryValue*> values = key.GetStore().Values(kRecent);
    // One count and two paths; the stale entry is gone.
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0]->name, "DocumentCount");
    // The count is the maximum length of the list, not the two entries it holds now.
    EXPECT_EQ(values[0]->data, Number(4));
    EXPECT_EQ(values[1]->name, "Document1");
    EXPECT_EQ(values[1]->data, Text("/new.syx"));
    EXPECT_EQ(values[2]->data, Text("/old.syx"));
    CRecentFileList back;
    back.Read(key);
    EXPECT_EQ(back.Entries(), list.Entries());
    EXPECT_EQ(back.Maximum(), 4u);
}

TEST(RecentFileList, ReadTakesTheStoredMaximum) {
    // Five documents are stored in each case. A count of 2 cuts the list to two; 6 raises the
    // maximum but finds only five. 0 and 0xffffffff are unusable, so the maximum stays 4 and the
    // fifth document is left out.
    const struct {
        uint32_t count;
        uint32_t maximum;
        std::vector<std::string> entries;
    } cases[] = {
        {2, 2, {"/1.syx", "/2.syx"}},
        {6, 6, {"/1.syx", "/2.syx", "/3.syx", "/4.syx", "/5.syx"}},
        {0, 4, {"/1.syx", "/2.syx", "/3.syx", "/4.syx"}},
        {0xffffffff, 4, {"/1.syx", "/2.syx", "/3.syx", "/4.syx"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        MemoryKey key;
        key.GetStore().SetValue(kRecent, "DocumentCount", kRegNumber, Number(c.count));
        for (int i = 1; i <= 5; ++i) {
            key.GetStore().SetValue(kRecent, "Document" + std::to_string(i), kRegText,
                                    Text("/" + std::to_string(i) + ".syx"));
        }
        CRecentFileList list;
        list.Read(key);
        EXPECT_EQ(list.Maximum(), c.maximum);
        EXPECT_EQ(list.Entries(), c.entries);
    }
}

TEST(RecentFileList, ReadPassesOverWhatItCannotUse) {
    MemoryKey key;
    // This path has 261 characters and is refused; Document4 below has 260 and is taken, which
    // fixes the limit.
    const std::string longPath = "/" + std::string(260, 'x');
    key.GetStore().SetValue(kRecent, "Document1", kRegText, Text("/same.syx"));
    key.GetStore().SetValue(kRecent, "Document2", kRegText, Text(longPath));
    key.GetStore().SetValue(kRecent, "Document3", kRegText, Text("/same.syx"));
    key.GetStore().SetValue(kRecent, "Document4", kRegText, Text("/" + std::string(259, 'y')));
    const std::string before = key.GetStore().Serialize();
    CRecentFileList list;
    list.Read(key);
    // The repeated path appears once, at its first place. An unusable entry is skipped without
    // ending the read, so Document4 is still reached.
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{"/same.syx", "/" + std::string(259, 'y')}));
    EXPECT_EQ(key.GetStore().Serialize(), before); // reading writes nothing
}

} // namespace
