/*
 * Exercises CRegistryKey against a MemoryKey, which has no file, and against files in a temporary
 * folder. The memory tests put raw data into the store, call a typed read or write, and then look
 * at the stored value as well as the result, because a read of a number or a text that fails also
 * writes its default. The file tests depend on object lifetime: the constructor loads the file and
 * the destructor saves it, so an inner block has to end before the saved file is inspected or a
 * second key opens it. The SettingsFilePath tests and the last one change environment variables to
 * check where the file goes when no path is given.
 */
#include "settings/RegistryKey.h"

#include "tests/support/TestSupport.h"

#include "tests/settings/RegistryFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using test::kKey;
using test::kRecent;
using test::MemoryKey;
using test::Number;
using test::Text;

namespace {

// Takes the bytes as they stand, so the comparisons see each line feed exactly as it was written.
std::string ReadText(const std::string& path) {
    const std::vector<uint8_t> bytes = test::ReadFile(path);
    return {bytes.begin(), bytes.end()};
}

// Writes the characters of the string and no closing zero, unlike test::Text(), which builds value
// data.
void WriteText(const std::string& path, const std::string& text) {
    test::WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// GetPath() leaves out the root name HKEY_CURRENT_USER, while the keys of the store carry it, so
// one can't be used in place of the other. The key is in the store before any value has been
// written.
TEST(RegistryKey, PathAndKeyExistFromTheStart) {
    MemoryKey key;
    EXPECT_EQ(key.GetPath(), "Software\\Tamsel\\Orvane");
    EXPECT_TRUE(key.GetStore().HasKey(kKey));
}

// One row: the value put into the store, or nullopt for none, and whether ReadDword() has to take
// it. The field expected counts for readable rows; the others have to give the default 777.
struct DwordCase {
    const char* what;
    std::optional<CRegistryValue> stored;
    bool readable;
    uint32_t expected;
};

// A number is read from the raw data of any type, when it has at most 4 bytes.
TEST(RegistryKey, ReadDwordTakesRawDataOfAtMostFourBytes) {
    // The lowest byte comes first and missing high bytes count as zero: {0x40, 0x00} gives 64, and
    // Text("ab") is 61 62 00, which gives 0x6261. Text("abcd") is refused although it shows 4
    // characters, because its closing zero makes it 5 bytes.
    const DwordCase cases[] = {
        {"number", CRegistryValue{"V", kRegNumber, Number(0x12345678)}, true, 0x12345678},
        {"two raw bytes", CRegistryValue{"V", kRegBinary, {0x40, 0x00}}, true, 64},
        {"one raw byte", CRegistryValue{"V", kRegBinary, {0x40}}, true, 64},
        {"no bytes", CRegistryValue{"V", kRegBinary, {}}, true, 0},
        {"text of 3 bytes", CRegistryValue{"V", kRegText, Text("ab")}, true, 0x6261},
        {"text of 4 bytes", CRegistryValue{"V", kRegText, Text("abc")}, true, 0x636261},
        {"another type", CRegistryValue{"V", 7, Number(5)}, true, 5},
        {"text of 5 bytes", CRegistryValue{"V", kRegText, Text("abcd")}, false, 0},
        {"raw bytes of 5", CRegistryValue{"V", kRegBinary, {1, 2, 3, 4, 5}}, false, 0},
        {"missing", std::nullopt, false, 0},
    };
    for (const DwordCase& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryKey key;
        if (c.stored)
            key.Put("V", c.stored->type, c.stored->data);
        // A start value that no row expects, so a read that leaves the variable alone can't pass.
        uint32_t value = 1;
        // The result is kRegOk for missing and unreadable values too, so a caller can't learn from
        // it whether the default was used.
        EXPECT_EQ(key.ReadDword("", "V", value, 777), kRegOk);
        // The value has to exist after the read even in the row "missing", where the read itself
        // creates it. ASSERT ends the test here because the checks below follow the pointer.
        ASSERT_NE(key.Stored("V"), nullptr);
        if (c.readable) {
            EXPECT_EQ(value, c.expected);
            EXPECT_EQ(key.Stored("V")->data, c.stored->data); // left as it was
        } else {
            // The default is used and written over the value at once.
            EXPECT_EQ(value, 777u);
            // The default is stored as a number whatever type stood there before, so the next read
            // takes the stored value and needs no default.
            EXPECT_EQ(key.Stored("V")->type, kRegNumber);
            EXPECT_EQ(key.Stored("V")->data, Number(777));
        }
    }
}

// A text is read when it fits the 256-character buffer, its terminating zero included.
TEST(RegistryKey, ReadStringTakesTextsThatFitTheBuffer) {
    // Tells characters from bytes: this text is far over 256 bytes but has 255 characters, so a
    // limit counted in bytes would fail its row.
    std::string utf8;
    for (int i = 0; i < 255; ++i)
        utf8 += "\xC3\xA9"; // 255 characters in 510 bytes
    // The limit lies between two rows: 255 characters and the zero fill the buffer exactly, while
    // 256 characters would need 257 places and give the default.
    const struct {
        const char* what;
        std::optional<CRegistryValue> stored;
        bool readable;
        std::string expected;
    } cases[] = {
        {"text", CRegistryValue{"T", kRegText, Text("UM-ONE")}, true, "UM-ONE"},
        {"255 characters", CRegistryValue{"T", kRegText, Text(std::string(255, 'x'))}, true,
         std::string(255, 'x')},
        {"255 characters of two bytes", CRegistryValue{"T", kRegText, Text(utf8)}, true, utf8},
        {"empty", CRegistryValue{"T", kRegText, Text("")}, true, ""},
        // Another type would come out as control characters: byte 5 for dword:00000005.
        {"raw bytes", CRegistryValue{"T", kRegBinary, {'a', 'b'}}, false, ""},
        {"a number", CRegistryValue{"T", kRegNumber, Number(5)}, false, ""},
        {"256 characters", CRegistryValue{"T", kRegText, Text(std::string(256, 'x'))}, false, ""},
        {"missing", std::nullopt, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryKey key;
        if (c.stored)
            key.Put("T", c.stored->type, c.stored->data);
        // No row expects "old", so a read that leaves the string alone can't pass.
        std::string text = "old";
        EXPECT_EQ(key.ReadString("", "T", text, "Courier"), kRegOk);
        ASSERT_NE(key.Stored("T"), nullptr);
        if (c.readable) {
            EXPECT_EQ(text, c.expected);
        } else {
            EXPECT_EQ(text, "Courier");
            EXPECT_EQ(key.Stored("T")->type, kRegText);
            EXPECT_EQ(key.Stored("T")->data, Text("Courier"));
            // What was there stays in front of it as a comment.
            EXPECT_EQ(key.GetKeptLineCount(), c.stored ? 1u : 0u);
        }
    }
}

// Raw bytes are read only at their exact size and type, and a failed read writes nothing.
TEST(RegistryKey, ReadBinaryNeedsExactSizeAndType) {
    // The rows with a number and a text hold the same four bytes as the first row, so it is the
    // type alone that makes them fail.
    const struct {
        const char* what;
        std::optional<CRegistryValue> stored;
        bool readable;
    } cases[] = {
        {"four raw bytes", CRegistryValue{"B", kRegBinary, {1, 2, 3, 4}}, true},
        {"three raw bytes", CRegistryValue{"B", kRegBinary, {1, 2, 3}}, false},
        {"five raw bytes", CRegistryValue{"B", kRegBinary, {1, 2, 3, 4, 5}}, false},
        {"a number", CRegistryValue{"B", kRegNumber, {1, 2, 3, 4}}, false},
        {"a text", CRegistryValue{"B", kRegText, {1, 2, 3, 4}}, false},
        {"missing", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryKey key;
        if (c.stored)
            key.Put("B", c.stored->type, c.stored->data);
        // The whole store as text, so that the check at the end notices any value added or
        // changed, not just a change to "B".
        const std::string before = key.GetStore().Serialize();
        // Filled with 9 so that a partial copy would show. Three stored bytes must not overwrite
        // the first three places: the caller's own contents survive a failed read.
        uint8_t out[4] = {9, 9, 9, 9};
        const uint32_t result = key.ReadBinary("", "B", out, 4);
        if (c.readable) {
            EXPECT_EQ(result, kRegOk);
            EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
        } else {
            EXPECT_NE(result, kRegOk);
            EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{9, 9, 9, 9}));
        }
        // Holds for both outcomes. ReadDword() and ReadString() differ here, since they store
        // their default when they can't read.
        EXPECT_EQ(key.GetStore().Serialize(), before);
    }
}

TEST(RegistryKey, WritesStoreTypedValues) {
    MemoryKey key;
    EXPECT_EQ(key.WriteDword("", "N", 10), kRegOk);
    EXPECT_EQ(key.WriteString("", "T", "abc"), kRegOk);
    const uint8_t bytes[] = {0, 0xff};
    EXPECT_EQ(key.WriteBinary("Recent Document List", "B", bytes, 2), kRegOk);
    ASSERT_NE(key.Stored("N"), nullptr);
    EXPECT_EQ(key.Stored("N")->type, kRegNumber);
    EXPECT_EQ(key.Stored("N")->data, Number(10));
    EXPECT_EQ(key.Stored("T")->type, kRegText);
    EXPECT_EQ(key.Stored("T")->data, Text("abc")); // length + 1 bytes
    // The subkey given to WriteBinary() becomes a key of its own below kKey, so the lookup needs
    // the full path. Stored() searches kKey alone and would not find it.
    const CRegistryValue* b = key.GetStore().FindValue(kKey + "\\Recent Document List", "B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->type, kRegBinary);
    EXPECT_EQ(b->data, (std::vector<uint8_t>{0, 0xff}));
}

// Two lives of a key on one file: the first saves at the end of its block and the second loads
// afresh, so what is read back has passed through the text form and not just through memory.
TEST(RegistryKey, FileRoundTrip) {
    test::TempDir dir;
    // None of these folders exists yet, so saving has to make the whole chain.
    const std::string path = dir.File("missing/folders/Tamsel/Orvane.reg");
    // Each byte value once, so a value that the hex form loses or alters can't go unnoticed.
    std::vector<uint8_t> all(256);
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<uint8_t>(i);
    {
        CRegistryKey key("Tamsel", "Orvane", path);
        key.WriteDword("", "N", 0xfffffffe);
        // Quotes and backslashes need escaping between quotes, and a line feed can't stand in a
        // quoted text on one line, so this value tests both problems at once.
        key.WriteString("", "T", "a \"quoted\" C:\\path\nwith a line feed");
        key.WriteBinary("", "B", all.data(), 256);
        key.WriteString("Recent Document List", "Document1", "/home/u/a.syx");
    }
    const std::string text = ReadText(path);
    // rfind() with position 0 tries the very start and nothing else, so the header has to be the
    // first line.
    EXPECT_EQ(text.rfind("REGEDIT4\n", 0), 0u);
    EXPECT_NE(text.find("\n[HKEY_CURRENT_USER\\Software\\Tamsel\\Orvane]\n\"N\"=dword:fffffffe\n"),
              std::string::npos);
    EXPECT_NE(text.find("\n[HKEY_CURRENT_USER\\Software\\Tamsel\\Orvane\\Recent Document List]\n"
                        "\"Document1\"=\"/home/u/a.syx\"\n"),
              std::string::npos);

    CRegistryKey key("Tamsel", "Orvane", path);
    EXPECT_EQ(key.GetFileError(), 0u);
    uint32_t n = 0;
    EXPECT_EQ(key.ReadDword("", "N", n, 0), kRegOk);
    EXPECT_EQ(n, 0xfffffffeu);
    std::string t;
    EXPECT_EQ(key.ReadString("", "T", t, ""), kRegOk);
    EXPECT_EQ(t, "a \"quoted\" C:\\path\nwith a line feed");
    std::vector<uint8_t> b(256);
    EXPECT_EQ(key.ReadBinary("", "B", b.data(), 256), kRegOk);
    EXPECT_EQ(b, all);
    EXPECT_EQ(key.ReadString("Recent Document List", "Document1", t, ""), kRegOk);
    EXPECT_EQ(t, "/home/u/a.syx");
}

// Identifies the file behind a name: writing in place keeps the inode, replacing the file changes
// it. The result is 0 when the file can't be examined, which is why the first use below is
// asserted to be nonzero.
ino_t Inode(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// The file is replaced whole through a temporary file; one that did not change is left alone.
TEST(RegistryKey, WritesAtomicallyAndOnlyWhenChanged) {
    test::TempDir dir;
    const std::string path = dir.File("Orvane.reg");
    { CRegistryKey("Tamsel", "Orvane", path).WriteDword("", "N", 1); }
    const ino_t first = Inode(path);
    ASSERT_NE(first, 0u);
    { CRegistryKey key("Tamsel", "Orvane", path); }
    EXPECT_EQ(Inode(path), first);
    { CRegistryKey("Tamsel", "Orvane", path).WriteDword("", "N", 2); }
    // The old file still exists while the temporary one is written, so the two can't have the same
    // inode number and the comparison is reliable.
    EXPECT_NE(Inode(path), first);
    EXPECT_NE(ReadText(path).find("\"N\"=dword:00000002"), std::string::npos);
    // Nothing but the file is left in the folder.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        EXPECT_EQ(entry.path().filename(), "Orvane.reg");
        ++files;
    }
    EXPECT_EQ(files, 1u);
}

// A rename onto the link's own name would put a plain file in its place and leave real.reg with
// the old contents. The save therefore has to reach the target, which is why the number is looked
// for in real.reg.
TEST(RegistryKey, SavingThroughALinkKeepsTheLink) {
    test::TempDir dir;
    WriteText(dir.File("real.reg"), "REGEDIT4\n");
    std::filesystem::create_symlink(dir.File("real.reg"), dir.File("Orvane.reg"));
    { CRegistryKey("Tamsel", "Orvane", dir.File("Orvane.reg")).WriteDword("", "N", 3); }
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("Orvane.reg")));
    EXPECT_NE(ReadText(dir.File("real.reg")).find("\"N\"=dword:00000003"), std::string::npos);
}

// A file that is there but cannot be read gives the defaults and is never written over.
TEST(RegistryKey, UnreadableFileIsLeftAlone) {
    test::TempDir dir;
    const std::string path = dir.File("Orvane.reg");
    std::filesystem::create_directory(path); // opens, but cannot be read as a file
    {
        CRegistryKey key("Tamsel", "Orvane", path);
        EXPECT_NE(key.GetFileError(), 0u);
        EXPECT_NE(key.GetFileMessage().find(path), std::string::npos);
        uint32_t n = 0;
        // The caller still gets its default, but with an error and with nothing stored. On a file
        // that could be loaded the same call returns kRegOk.
        EXPECT_NE(key.ReadDword("", "N", n, 42), kRegOk);
        EXPECT_EQ(n, 42u);
        std::string t;
        key.ReadTextValue(t, "T");
        EXPECT_EQ(t, "");
        EXPECT_NE(key.WriteDword("", "N", 1), kRegOk);
        EXPECT_FALSE(key.Save());
        // Neither the default 42 nor the 1 from WriteDword() got into the store: after a failed
        // load, writes are refused at once and not just when saving.
        EXPECT_EQ(key.GetStore().Values(kKey).size(), 0u);
    }
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

// Replacing a file by rename needs rights on the folder, not on the file, so the mode 0 alone
// would not stop a save. The key itself has to hold back after the failed load, also in the save
// at the end of the block.
TEST(RegistryKey, FileWithoutReadPermissionIsLeftAlone) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    test::TempDir dir;
    const std::string path = dir.File("Orvane.reg");
    WriteText(path, "REGEDIT4\nprivate\n");
    ::chmod(path.c_str(), 0);
    {
        CRegistryKey key("Tamsel", "Orvane", path);
        EXPECT_NE(key.GetFileError(), 0u);
        key.WriteDword("", "N", 1);
    }
    ::chmod(path.c_str(), 0600);
    // The mode is restored first because ReadText() needs it. The line "private" is no registry
    // line: had the file been loaded and saved, it would have come back with "; unreadable: " in
    // front.
    EXPECT_EQ(ReadText(path), "REGEDIT4\nprivate\n");
}

// What the process writes to standard error while it lives, through a pipe (a file would meet
// the file size limits of the tests).
class StderrPipe {
public:
    // Points descriptor 2 at the pipe and keeps a copy of the old one in saved. Nothing is read
    // until Text() is called, so what is written in between has to fit the buffer of the pipe, or
    // the writer would block.
    StderrPipe() {
        EXPECT_EQ(::pipe(ends), 0);
        saved = ::dup(2);
        ::dup2(ends[1], 2);
    }
    // Puts standard error back if the test ended before it called Text(); after such a call this
    // does nothing more.
    ~StderrPipe() { Text(); }
    // The first call ends the capture and collects the output. Later calls return the same text.
    std::string Text() {
        // A valid saved descriptor also means that the capture is running. It becomes -1 below, so
        // the descriptors are closed once.
        if (saved >= 0) {
            ::dup2(saved, 2);
            ::close(saved);
            ::close(ends[1]);
            saved = -1;
            // Both write ends, descriptor 2 and ends[1], are closed by now. read() reports the end
            // of the data when no writer is left; with one still open the loop would wait forever.
            char buffer[4096];
            for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
                text.append(buffer, static_cast<size_t>(n));
            ::close(ends[0]);
        }
        return text;
    }

private:
    // As pipe() fills it: [0] is the end to read from, [1] the end to write to.
    int ends[2] = {-1, -1};
    int saved = -1;
    std::string text;
};

// A file that cannot be written keeps the old file whole, and the loss is said once at exit.
TEST(RegistryKey, FailedWriteKeepsTheOldFile) {
    test::TempDir dir;
    const std::string path = dir.File("Orvane.reg");
    WriteText(path, "REGEDIT4\n");
    // Declared outside the block so that it outlives the key, whose message comes from its
    // destructor.
    StderrPipe stderrText;
    {
        // A file size limit makes the write fail, for root too.
        const test::FileSizeLimit limit(12);
        // The limit is declared before the key and so destroyed after it, which keeps it in force
        // for the save at exit. The old file has 9 bytes and is under the limit of 12; the section
        // line of the new one alone goes over it.
        CRegistryKey key("Tamsel", "Orvane", path);
        key.WriteDword("", "N", 1);
        EXPECT_FALSE(key.Save());
        EXPECT_EQ(key.GetSaveMessage(), "Can't write file \"" + path + "\": File too large\n");
        // Repeated failures must not print either: the comparison below is exact, so one extra
        // message on standard error would fail it.
        EXPECT_FALSE(key.Save());
    } // the write at exit fails too
    EXPECT_EQ(stderrText.Text(),
              "Can't save the settings, so the changes of this run are lost: Can't write file \"" +
                  path + "\": File too large\n");
    EXPECT_EQ(ReadText(path), "REGEDIT4\n");
}

// The name of the folder is taken by a plain file, so neither the folder nor the file in it can be
// made. Save() has to answer false and not throw.
TEST(RegistryKey, SaveFailsSilentlyWhenTheFolderCannotBeMade) {
    test::TempDir dir;
    WriteText(dir.File("Tamsel"), "a file where the folder should be");
    CRegistryKey key("Tamsel", "Orvane", dir.File("Tamsel/Orvane.reg"));
    key.WriteDword("", "N", 1);
    EXPECT_FALSE(key.Save());
}

// A value the settings cannot take is kept as a comment where it stood, its default behind it.
TEST(RegistryKey, ValuesThatCannotBeReadStayAsComments) {
    test::TempDir dir;
    const std::string path = dir.File("Orvane.reg");
    std::string wide = "aa"; // 30 bytes: wrapped when written
    for (int i = 1; i < 30; ++i)
        wide += ",aa";
    WriteText(path, "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tamsel\\Orvane]\n"
                    "\"T\"=dword:00000005\n\"N\"=hex:01,02,03,04,05\n\"L\"=hex:" +
                        wide + "\n");
    {
        // Each read meets a value it can't take: a number where a text is wanted, 5 bytes for a
        // number, raw bytes for a text.
        CRegistryKey key("Tamsel", "Orvane", path);
        std::string text;
        uint32_t number = 0;
        key.ReadString("", "T", text, "Courier");
        key.ReadDword("", "N", number, 64);
        key.ReadString("", "L", text, "");
        // Counts lines, not values: T and N take one each, and the 30 bytes of L take two, 23 on
        // the first and 7 on the second.
        EXPECT_EQ(key.GetKeptLineCount(), 4u);
    }
    // The second line of L needs a comment mark of its own; without it the remaining bytes would
    // stand there as a line that belongs to no value. The default 64 appears as 00000040, since
    // the digits are hexadecimal.
    EXPECT_EQ(ReadText(path),
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tamsel\\Orvane]\n"
              "; unreadable: \"T\"=dword:00000005\n\"T\"=\"Courier\"\n"
              "; unreadable: \"N\"=hex:01,02,03,04,05\n\"N\"=dword:00000040\n"
              "; unreadable: \"L\"=hex:aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,"
              "aa,aa,aa,\\\n"
              "; unreadable:   aa,aa,aa,aa,aa,aa,aa\n\"L\"=\"\"\n");
    CRegistryKey again("Tamsel", "Orvane", path);
    EXPECT_EQ(again.GetKeptLineCount(), 0u) << "the comments are read as comments";
}

// A file of no bytes has no REGEDIT4 line either, yet it must not count as unreadable, or the
// write would be refused.
TEST(RegistryKey, EmptyFileIsAFirstStart) {
    test::TempDir dir;
    const std::string path = dir.File("Orvane.reg");
    WriteText(path, "");
    { CRegistryKey("Tamsel", "Orvane", path).WriteDword("", "N", 1); }
    EXPECT_NE(ReadText(path).find("\"N\"=dword:00000001"), std::string::npos);
}

// A damaged file is read before anything is written, and its unreadable lines come back as
// comments in their places.
TEST(RegistryKey, DamagedFileKeepsItsLines) {
    test::TempDir dir;
    const std::string path = dir.File("Orvane.reg");
    WriteText(path, "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tamsel\\Orvane]\n"
                    "\"A\"=dword:00000005\n\"B\"=dword:oops\n\"C\"=\"kept\"\n");
    {
        CRegistryKey key("Tamsel", "Orvane", path);
        EXPECT_EQ(key.GetFileError(), 0u);
        // The damaged line was set aside while loading, before any value was asked for.
        EXPECT_EQ(key.GetKeptLineCount(), 1u);
        uint32_t b = 0;
        // B's line gave no value, so for this read B is simply missing, and the default 7 is added
        // to the store.
        key.ReadDword("", "B", b, 7);
        EXPECT_EQ(b, 7u);
    }
    // The old line of B stays between A and C, but the new B goes to the end, since the damaged
    // line never was a value whose place it could take. A value that can be parsed but has the
    // wrong type is different: its default stands right behind the comment.
    EXPECT_EQ(ReadText(path), "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tamsel\\Orvane]\n"
                              "\"A\"=dword:00000005\n; unreadable: \"B\"=dword:oops\n"
                              "\"C\"=\"kept\"\n\"B\"=dword:00000007\n");
    CRegistryKey again("Tamsel", "Orvane", path);
    EXPECT_EQ(again.GetKeptLineCount(), 0u);
}

// Sets or clears environment variables for one test and restores them after it.
class Environment {
public:
    // The old value is saved at the first call for a name, so a second call can't replace it with
    // the test's own. A null value removes the variable.
    void Set(const char* name, const char* value) {
        if (!saved.contains(name)) {
            const char* old = std::getenv(name);
            // The text is copied because a later setenv() may make the pointer from getenv()
            // invalid. nullopt marks a variable that was not set, which has to be removed again
            // and not left set to something.
            saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // Also runs when a failed ASSERT leaves the test early, so later tests find the variables as
    // the process got them.
    ~Environment() {
        for (const auto& [name, value] : saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved;
};

TEST(SettingsFilePath, FollowsTheEnvironment) {
    // ORVANE_CONFIG_DIR comes before XDG_CONFIG_HOME, and that before .config under HOME. The
    // first takes the file without a Tamsel folder: "/own" gives "/own/Orvane.reg", but "/xdg"
    // gives "/xdg/Tamsel/Orvane.reg". A relative XDG path is passed over.
    const struct {
        const char* own;
        const char* xdg;
        const char* home;
        const char* expected;
    } cases[] = {
        {nullptr, "/xdg", "/home/u", "/xdg/Tamsel/Orvane.reg"},
        {nullptr, nullptr, "/home/u", "/home/u/.config/Tamsel/Orvane.reg"},
        {nullptr, "", "/home/u", "/home/u/.config/Tamsel/Orvane.reg"},
        {nullptr, "relative/dir", "/home/u", "/home/u/.config/Tamsel/Orvane.reg"},
        {"/own", "/xdg", "/home/u", "/own/Orvane.reg"},
        {"", "/xdg", "/home/u", "/xdg/Tamsel/Orvane.reg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.own ? c.own : "-") << ' ' << (c.xdg ? c.xdg : "-"));
        // Made anew for each row and undone at the end of the loop body, so no row sees the
        // variables of the one before.
        Environment environment;
        environment.Set("ORVANE_CONFIG_DIR", c.own);
        environment.Set("XDG_CONFIG_HOME", c.xdg);
        environment.Set("HOME", c.home);
        EXPECT_EQ(SettingsFilePath("Tamsel", "Orvane"), c.expected);
    }
}

TEST(SettingsFilePath, WithoutHomeUsesTheUsersFolder) {
    Environment environment;
    environment.Set("ORVANE_CONFIG_DIR", nullptr);
    environment.Set("XDG_CONFIG_HOME", nullptr);
    environment.Set("HOME", nullptr);
    const std::string path = SettingsFilePath("Tamsel", "Orvane");
    // Finding no folder is an accepted answer, since an account need not have a home. A path that
    // is found has to end just like one built from HOME.
    if (!path.empty()) {
        EXPECT_TRUE(path.ends_with("/.config/Tamsel/Orvane.reg")) << path;
    }
}

TEST(RegistryKey, DefaultPlaceIsTheConfigFolder) {
    test::TempDir dir;
    Environment environment;
    // Cleared because it would win over XDG_CONFIG_HOME, and the test would then write outside its
    // temporary folder.
    environment.Set("ORVANE_CONFIG_DIR", nullptr);
    environment.Set("XDG_CONFIG_HOME", dir.Path().c_str());
    { CRegistryKey("Tamsel", "Orvane").WriteDword("", "N", 1); }
    EXPECT_TRUE(std::filesystem::exists(dir.File("Tamsel/Orvane.reg")));
}

} // namespace
