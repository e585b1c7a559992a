/*
 * Exercises CRegistryStore, which holds typed values under keys and turns them into REGEDIT4 text
 * and back. Some tests fill a store with SetValue() and look at the text from Serialize(); others
 * give Parse() text as people, registry exports or damage may leave it. Parse() returns the number
 * of lines it could not use, and Serialize() writes those lines back as comments, which the next
 * Parse() accepts. The round trip therefore ties the tests together: text that was written once
 * has to come out the same after it is read and written again.
 */
#include "settings/RegistryStore.h"

#include "tests/settings/RegistryFixtures.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using test::kKey;
using test::kRecent;
using test::Number;
using test::Text;

namespace {

// The ASSERT leaves this helper and not the calling test, so a loop goes on with its next value.
// The name is added to the messages because the reported line lies in here and is the same for
// each caller.
void ExpectValue(const CRegistryStore& store, const std::string& key, const std::string& name,
                 uint32_t type, const std::vector<uint8_t>& data) {
    const CRegistryValue* value = store.FindValue(key, name);
    ASSERT_NE(value, nullptr) << name;
    EXPECT_EQ(value->type, type) << name;
    EXPECT_EQ(value->data, data) << name;
}

TEST(RegistryStore, WritesTheExportFormat) {
    CRegistryStore store;
    // Values come out in the order they were set, one section for each key. Number(10) holds its
    // lowest byte first but is written highest digit first, as 0000000a; raw bytes keep their
    // order.
    store.SetValue(kKey, "MidiInBufSize", kRegNumber, Number(10));
    store.SetValue(kKey, "MidiInDevice", kRegText, Text("UM-ONE \"1\" C:\\x"));
    store.SetValue(kKey, "SplitterPosition", kRegBinary, std::vector<uint8_t>{0xf0, 0, 0, 0});
    store.SetValue(kRecent, "Document1", kRegText, Text("/home/a.syx"));
    EXPECT_EQ(store.Serialize(), "REGEDIT4\n"
                                 "\n"
                                 "[HKEY_CURRENT_USER\\Software\\Tamsel\\Orvane]\n"
                                 "\"MidiInBufSize\"=dword:0000000a\n"
                                 "\"MidiInDevice\"=\"UM-ONE \\\"1\\\" C:\\\\x\"\n"
                                 "\"SplitterPosition\"=hex:f0,00,00,00\n"
                                 "\n"
                                 "[HKEY_CURRENT_USER\\Software\\Tamsel\\Orvane\\Recent Document "
                                 "List]\n"
                                 "\"Document1\"=\"/home/a.syx\"\n");
}

TEST(RegistryStore, LongHexValuesWrapAndReadBack) {
    std::vector<uint8_t> bytes(200);
    // Steps of 7 modulo 256 make neighbouring bytes differ, so a byte lost or doubled at a line
    // break shows up. For example i = 37 gives 259, which is stored as 3.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);
    CRegistryStore store;
    store.SetValue(kKey, "MainFramePlacement", kRegBinary, bytes);
    const std::string text = store.Serialize();
    size_t start = 0;
    // end - start is the length without the line feed, so a line may have 80 characters with its
    // closing backslash counted.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 80u) << text.substr(start, end - start);
    // 200 bytes take 599 characters in hex with their commas, so the value has to wrap: comma,
    // backslash, line feed and two blanks of indent.
    EXPECT_NE(text.find(",\\\n  "), std::string::npos);
    CRegistryStore again;
    EXPECT_EQ(again.Parse(text), 0u);
    ExpectValue(again, kKey, "MainFramePlacement", kRegBinary, bytes);
}

// Texts that cannot stand between quotes on one line go out as hex(1) and come back whole.
TEST(RegistryStore, AnyValueSurvivesTheFile) {
    std::vector<uint8_t> all(256);
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<uint8_t>(i);
    // The hard rows hold data that doesn't fit its type: a text with no closing zero or with a
    // zero inside, a number of 2 bytes. They have to come back byte for byte and with the same
    // type, not mended on the way.
    const std::vector<CRegistryValue> values = {
        {"plain", kRegText, Text("abc")},
        {"quotes and backslashes", kRegText, Text("\\\"\\\\\"")},
        {"line feed", kRegText, Text("two\nlines\r")},
        {"no terminator", kRegText, {'a', 'b'}},
        {"inner zero", kRegText, {'a', 0, 'b', 0}},
        {"empty text", kRegText, Text("")},
        {"every byte", kRegBinary, all},
        {"no bytes", kRegBinary, {}},
        {"short number", kRegNumber, {1, 2}},
        {"other type", 7, Text("multi")},
        {"", kRegText, Text("the default value")},
        {"name with \"quotes\" and \\", kRegNumber, Number(0xffffffff)},
    };
    CRegistryStore store;
    for (const CRegistryValue& v : values)
        store.SetValue(kKey, v.name, v.type, v.data);
    CRegistryStore again;
    EXPECT_EQ(again.Parse(store.Serialize()), 0u);
    for (const CRegistryValue& v : values)
        ExpectValue(again, kKey, v.name, v.type, v.data);
    // Compares the order of the values too, which the lookups by name above can't see.
    EXPECT_EQ(again.Serialize(), store.Serialize());
}

// What a person might write with an editor, or copy from a registry export.
TEST(RegistryStore, ReadsHandWrittenFiles) {
    // A byte order mark, CR LF line ends, keywords and key names in another case and blanks around
    // the equals sign are all accepted, so none of these lines may be counted as unreadable.
    const std::string text = "\xEF\xBB\xBFREGEDIT4\r\n"
                             "; my settings\r\n"
                             "\r\n"
                             "[hkey_current_user\\software\\tamsel\\orvane]\r\n"
                             "\"MidiInBufSize\" = DWORD:400\r\n"
                             "  \"MidiInDevice\"=\"JACK system:midi_capture_1\"  \r\n"
                             "; the placement, wrapped as regedit does\r\n"
                             "\"MainFramePlacement\"=hex:2C,00,00,00,\\\r\n"
                             "  01,02 ,3\r\n"
                             "\"Trailing\"=hex:01,02,\r\n"
                             "\"Typed\"=hex(1):41,00\r\n"
                             "@=\"default\"\r\n"
                             "\"FixedFontName\"=\"Old\"\r\n"
                             "\"FixedFontName\"=\"DejaVu Sans Mono\"\r\n"
                             "\"Path\"=\"C:\\temp\"\r\n"
                             "\"Gone\"=dword:1\r\n"
                             "\"Gone\"=-\r\n";
    CRegistryStore store;
    EXPECT_EQ(store.Parse(text), 0u);
    // Names are found whatever their case. The digits after dword: are hexadecimal even when there
    // are fewer than eight, so 400 means 0x400, which is 1024.
    ExpectValue(store, kKey, "midiinbufsize", kRegNumber, Number(0x400));
    ExpectValue(store, kKey, "MidiInDevice", kRegText, Text("JACK system:midi_capture_1"));
    // The backslash joins the two lines. Blanks around a byte are skipped and a single digit is a
    // whole byte, so "01,02 ,3" adds 1, 2 and 3.
    ExpectValue(store, kKey, "MainFramePlacement", kRegBinary, {0x2c, 0, 0, 0, 1, 2, 3});
    ExpectValue(store, kKey, "Trailing", kRegBinary, {1, 2});
    ExpectValue(store, kKey, "Typed", kRegText, {'A', 0});
    ExpectValue(store, kKey, "", kRegText, Text("default"));
    // When a name occurs twice, the later line wins.
    ExpectValue(store, kKey, "FixedFontName", kRegText, Text("DejaVu Sans Mono"));
    // A lone backslash before a letter stays a backslash: the file says C:\temp, and no tab comes
    // out of it.
    ExpectValue(store, kKey, "Path", kRegText, Text("C:\\temp"));
    // The minus sign deletes the value that the line before it had set, and such a line isn't
    // counted as unreadable.
    EXPECT_EQ(store.FindValue(kKey, "Gone"), nullptr);
    // The comments stay where their author put them.
    const std::string out = store.Serialize();
    // Position 0 ties this to the start of the output: the byte order mark and the carriage
    // returns are gone, while the key name keeps the case it had in the file, although kKey finds
    // it in another.
    EXPECT_EQ(out.find("REGEDIT4\n\n; my settings\n\n[hkey_current_user"), 0u) << out;
    EXPECT_NE(out.find("; the placement, wrapped as regedit does\n\"MainFramePlacement\""),
              std::string::npos)
        << out;
}

// The field kept counts lines and not values: a wrapped value with a bad second line counts as 2.
struct DamagedCase {
    const char* what;
    std::string text;
    size_t kept;
    std::vector<std::string> keptLines; // as they must appear in the written file
};

// googletest finds this function through the namespace of the type and shows the title of the row;
// without it a failed case would be shown as a dump of bytes.
void PrintTo(const DamagedCase& c, std::ostream* os) {
    *os << c.what;
}

class RegistryStoreDamaged : public testing::TestWithParam<DamagedCase> {};

TEST_P(RegistryStoreDamaged, KeepsWhatItCannotRead) {
    const DamagedCase& c = GetParam();
    CRegistryStore store;
    EXPECT_EQ(store.Parse(c.text), c.kept);
    const std::string out = store.Serialize();
    // The line feeds on both sides make this match a whole line, so a second prefix or a lost end
    // is noticed.
    for (const std::string& line : c.keptLines)
        EXPECT_NE(out.find("\n" + line + "\n"), std::string::npos) << line << "\n---\n" << out;
    // The good values around the damage are still there.
    if (c.text.find("\"Good\"") != std::string::npos)
        ExpectValue(store, kKey, "Good", kRegNumber, Number(1));
    // Reading the written file again loses nothing and changes nothing.
    CRegistryStore again;
    EXPECT_EQ(again.Parse(out), 0u);
    EXPECT_EQ(again.Serialize(), out);
}

// Names the same key as kKey, where ExpectValue() looks. The rows put it before their values
// because a value before any key line is itself damage.
const std::string kSection = "[HKEY_CURRENT_USER\\Software\\Tamsel\\Orvane]\n";

// The expected counts show how far damage reaches. A broken or deleted key line takes the values
// below it along, up to the next good key line, hence 2. A hex value cut short costs its one line,
// and the key line behind it is still read as a key. Nine digits are too many for a number of 32
// bits, and 100 is too large for one hex byte. The junk row gives its length, 6, because a C
// string would end at the zero byte inside it.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryStoreDamaged,
    testing::Values(DamagedCase{"bad number",
                                kSection + "\"Good\"=dword:1\n\"MidiInBufSize\"=dword:zz\n",
                                1,
                                {"; unreadable: \"MidiInBufSize\"=dword:zz"}},
                    DamagedCase{"number too long",
                                kSection + "\"N\"=dword:123456789\n\"Good\"=dword:1\n",
                                1,
                                {"; unreadable: \"N\"=dword:123456789"}},
                    DamagedCase{"open quote",
                                kSection + "\"MidiInDevice\"=\"UM-ONE\n\"Good\"=dword:1\n",
                                1,
                                {"; unreadable: \"MidiInDevice\"=\"UM-ONE"}},
                    DamagedCase{"text behind the value",
                                kSection + "\"A\"=\"x\" y\n",
                                1,
                                {"; unreadable: \"A\"=\"x\" y"}},
                    DamagedCase{"bad hex",
                                kSection + "\"B\"=hex:1,zz\n\"C\"=hex(q):00\n\"D\"=hex:100\n",
                                3,
                                {"; unreadable: \"B\"=hex:1,zz", "; unreadable: \"C\"=hex(q):00",
                                 "; unreadable: \"D\"=hex:100"}},
                    DamagedCase{"no name",
                                kSection + "MidiInBufSize=dword:1\n=\n\"\"\n",
                                3,
                                {"; unreadable: MidiInBufSize=dword:1",
                                 "; unreadable: =", "; unreadable: \"\""}},
                    DamagedCase{"value before any key",
                                "REGEDIT4\n\"X\"=dword:1\n" + kSection,
                                1,
                                {"; unreadable: \"X\"=dword:1"}},
                    // Values under a key that cannot be named must not land in the key before it.
                    DamagedCase{"broken key name",
                                kSection + "\"Good\"=dword:1\n[HKEY_CURRENT_USER\\Software\\Other\n"
                                           "\"Document1\"=\"/a.syx\"\n",
                                2,
                                {"; unreadable: [HKEY_CURRENT_USER\\Software\\Other",
                                 "; unreadable: \"Document1\"=\"/a.syx\""}},
                    DamagedCase{"deleted key",
                                "[-HKEY_CURRENT_USER\\Software]\n\"X\"=dword:1\n" + kSection +
                                    "\"Good\"=dword:1\n",
                                2,
                                {"; unreadable: [-HKEY_CURRENT_USER\\Software]",
                                 "; unreadable: \"X\"=dword:1"}},
                    DamagedCase{"wrapped hex cut short",
                                kSection + "\"Good\"=dword:1\n\"P\"=hex:01,\\\n"
                                           "[HKEY_CURRENT_USER\\x]\n\"Q\"=dword:1\n",
                                1,
                                {"; unreadable: \"P\"=hex:01,\\"}},
                    DamagedCase{"wrapped hex with a bad line",
                                kSection + "\"P\"=hex:01,\\\n  zz\n\"Good\"=dword:1\n",
                                2,
                                {"; unreadable: \"P\"=hex:01,\\", "; unreadable:   zz"}},
                    DamagedCase{"a second header",
                                kSection + "REGEDIT4\n\"Good\"=dword:1\n",
                                1,
                                {"; unreadable: REGEDIT4"}},
                    DamagedCase{"binary junk",
                                std::string("\x01\x02\xff\x00zz", 6) + "\n" + kSection,
                                1,
                                {"; unreadable: " + std::string("\x01\x02\xff\x00zz", 6)}}),
    [](const testing::TestParamInfo<DamagedCase>& paramInfo) {
        // Names of cases may hold only letters, digits and underscores, so "bad number" becomes
        // "bad_number". They also have to be unique, so two titles must not differ in punctuation
        // alone.
        std::string name = paramInfo.param.what;
        // The cast is needed because isalnum() is undefined for a negative char.
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// Random damage never crashes the reader, and a second round trip changes nothing.
TEST(RegistryStore, RandomTextIsReadSafely) {
    // The fixed seed gives the same texts on each run with the same standard library, so a failure
    // can be repeated.
    std::mt19937 random(4);
    // Characters that mean something in the format, with some letters and digits of its keywords,
    // so that random pieces come close to real lines more often than random bytes would.
    const std::string alphabet = "[]\"\\=@;:,-()x0f9 dwordhex\n\n\t\r\xff";
    // Complete lines mixed in between, so that damage also falls among good values. A random piece
    // without a line feed runs into the line added after it, and the wrapped hex line may get any
    // continuation.
    const std::vector<std::string> lines = {kSection,  "\"A\"=dword:1\n",   "\"B\"=hex:01,\\\n",
                                            "  02\n",  "\"C\"=\"t\\\"\"\n", "REGEDIT4\n",
                                            "x\r\r\n", "; note\r\r\r\n"};
    for (int round = 0; round < 500; ++round) {
        std::string text;
        const int parts = std::uniform_int_distribution<int>(0, 12)(random);
        for (int i = 0; i < parts; ++i) {
            if (random() % 2) {
                text += lines[random() % lines.size()];
            } else {
                const int n = std::uniform_int_distribution<int>(0, 12)(random);
                for (int j = 0; j < n; ++j)
                    text += alphabet[random() % alphabet.size()];
            }
        }
        CRegistryStore store;
        // The count isn't checked, since nobody knows how much of a random text is damaged. The
        // answer for the second read is fixed: 0.
        store.Parse(text);
        const std::string once = store.Serialize();
        CRegistryStore again;
        EXPECT_EQ(again.Parse(once), 0u) << text;
        EXPECT_EQ(again.Serialize(), once) << text;
    }
}

} // namespace
