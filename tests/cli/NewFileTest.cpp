/*
 * Checks how a new dump file gets its name and reaches the disk. SaveNewFile is given a folder, a
 * base name and the bytes, and returns the path it chose or a message; the tests run it in scratch
 * folders and look at the files afterwards. DumpName makes a base name from a time.
 */
#include "cli/NewFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

TEST(NewFile, ANameTakenAlreadyGetsTheNextNumber) {
    struct Case {
        const char* what;
        std::vector<std::string> taken;
        const char* saved;
    };
    // The first number tried is 2, and the lowest free one wins, so a gap is used before the count
    // goes on. A name ending in "/" stands for a folder, which blocks the name just as a file
    // does.
    const Case cases[] = {
        {"a free name", {}, "mmt8.syx"},
        {"the name taken", {"mmt8.syx"}, "mmt8-2.syx"},
        {"two taken", {"mmt8.syx", "mmt8-2.syx"}, "mmt8-3.syx"},
        {"a gap is filled", {"mmt8.syx", "mmt8-3.syx"}, "mmt8-2.syx"},
        {"a folder of that name", {"mmt8.syx/"}, "mmt8-2.syx"},
    };
    const std::vector<uint8_t> bytes = test::Bytes({0xF0, 0x01, 0xF7});
    for (const Case& c : cases) {
        test::TempDir dir;
        for (const std::string& name : c.taken) {
            if (name.ends_with('/'))
                std::filesystem::create_directory(dir.File(name));
            else
                test::WriteFile(dir.File(name), {'o', 'l', 'd'});
        }
        std::string path;
        std::string message;
        ASSERT_TRUE(SaveNewFile(dir.Path().string(), "mmt8", bytes, path, message))
            << c.what << ": " << message;
        EXPECT_EQ(path, dir.File(c.saved)) << c.what;
        EXPECT_EQ(test::ReadFile(path), bytes) << c.what;
        // Files that were there before must keep their content.
        for (const std::string& name : c.taken) {
            if (!name.ends_with('/')) {
                EXPECT_EQ(test::ReadFile(dir.File(name)), std::vector<uint8_t>({'o', 'l', 'd'}))
                    << c.what;
            }
        }
        // Nothing but the taken names and the new file: no temporary is left behind.
        const auto entries = std::distance(std::filesystem::directory_iterator(dir.Path()),
                                           std::filesystem::directory_iterator());
        EXPECT_EQ(entries, static_cast<std::ptrdiff_t>(c.taken.size() + 1)) << c.what;
    }
}

TEST(NewFile, AFolderThatCannotTakeItSaysWhy) {
    test::TempDir dir;
    std::string path;
    std::string message;
    EXPECT_FALSE(
        SaveNewFile(dir.File("missing"), "mmt8", test::Bytes({0xF0, 0xF7}), path, message));
    // A missing folder isn't taken for a name in use: no further number is tried, and the message
    // has the plain name.
    EXPECT_EQ(message, "Can't write file \"" + dir.File("missing") +
                           "/mmt8.syx\": No such file or directory\n");
}

TEST(NewFile, ANewFileIsForEveryoneTheUmaskAllows) {
    test::TempDir dir;
    // The umask belongs to the whole process, so it is set to a known value and put back. 0666
    // without 022 leaves the 0644 expected below.
    const mode_t old = umask(022);
    std::string path;
    std::string message;
    ASSERT_TRUE(SaveNewFile(dir.Path().string(), "mmt8", test::Bytes({0xF0, 0xF7}), path, message));
    umask(old);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST(NewFile, ADumpIsNamedByItsLocalTime) {
    std::tm local{};
    local.tm_year = 2026 - 1900;
    // Months count from 0, so 11 is December, "12" in the name.
    local.tm_mon = 11;
    local.tm_mday = 18;
    local.tm_hour = 22;
    local.tm_min = 5;
    local.tm_sec = 9;
    // Lets mktime find out whether summer time applies. The time goes from local to time_t and
    // back, so the name is the same in any time zone.
    local.tm_isdst = -1;
    EXPECT_EQ(DumpName(std::mktime(&local)), "mmt8-20261218-220509");
}
