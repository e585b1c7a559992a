#include "streams/DiskFile.h"
#include "streams/Exceptions.h"
#include "streams/MidiFileStream.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

TEST(DiskFile, ReadsOfNothingAndPastTheEndSucceed) {
    test::TempDir dir;
    test::WriteFile(dir.File("f"), {1, 2, 3});
    CDiskFile file;
    std::string message;
    ASSERT_TRUE(file.Open(dir.File("f"), message, CDiskFile::Access::Read,
                          CDiskFile::Creation::OpenExisting));
    uint8_t buffer[8];
    uint32_t count = 77;
    EXPECT_TRUE(file.Read(buffer, 0, message, &count));
    EXPECT_EQ(count, 77u);
    EXPECT_TRUE(file.Read(buffer, 8, message, &count));
    EXPECT_EQ(count, 3u);
}

TEST(DiskFile, FailuresCarryThePathAndTheSystemText) {
    test::TempDir dir;
    const std::string missing = dir.File("missing.mid");
    CDiskFile file;
    std::string message;
    EXPECT_FALSE(
        file.Open(missing, message, CDiskFile::Access::Read, CDiskFile::Creation::OpenExisting));
    EXPECT_EQ(message, "Can't open file \"" + missing + "\": No such file or directory\n");
    EXPECT_EQ(file.GetErrorCode(), static_cast<uint32_t>(ENOENT));

    ASSERT_TRUE(file.Open("/dev/full", message, CDiskFile::Access::Write,
                          CDiskFile::Creation::OpenExisting));
    const uint8_t bytes[4] = {};
    EXPECT_FALSE(file.Write(bytes, 4, message));
    EXPECT_EQ(message, "Can't write file \"/dev/full\": No space left on device\n");
}

TEST(MappedFile, MapsAWholeFileAndRefusesAnEmptyOne) {
    test::TempDir dir;
    test::WriteFile(dir.File("dump.syx"), {0xF0, 0xF7});
    test::WriteFile(dir.File("empty.syx"), {});
    CMappedFile mapped;
    std::string message;
    ASSERT_TRUE(mapped.Open(dir.File("dump.syx"), message));
    ASSERT_EQ(mapped.GetFileSize(), 2u);
    EXPECT_EQ(mapped.GetView()[1], 0xF7);
    EXPECT_FALSE(mapped.Open(dir.File("empty.syx"), message));
    EXPECT_EQ(mapped.GetView(), nullptr);
    EXPECT_EQ(message, "Can't open file \"" + dir.File("empty.syx") + "\": No data available\n");
    EXPECT_FALSE(mapped.Open(dir.Path().string(), message)) << "a folder is no file";
}

TEST(MidiFileStream, OpensForReadingOrWritingAndThrowsTheFileMessage) {
    test::TempDir dir;
    CMidiFileStream stream;
    EXPECT_FALSE(stream.Open(dir.File("x.mid"), 3));
    EXPECT_FALSE(stream.IsReading() || stream.IsWriting());
    try {
        stream.Open(dir.File("missing.mid"), CMidiFileStream::Reading);
        FAIL() << "no exception";
    } catch (const CMidiFileException& error) {
        EXPECT_EQ(error.GetMessage(), "Can't open file \"" + dir.File("missing.mid") +
                                          "\": No such file or directory\n");
    }
    ASSERT_TRUE(stream.Open(dir.File("x.mid"), CMidiFileStream::Writing));
    EXPECT_TRUE(stream.Write("MThd", 4));
    EXPECT_EQ(stream.Tell(), 4);
    EXPECT_TRUE(stream.Close());
    ASSERT_TRUE(stream.Open(dir.File("x.mid"), CMidiFileStream::Reading));
    char buffer[8] = {};
    EXPECT_EQ(stream.Read(buffer, 8), 4u);
    EXPECT_STREQ(buffer, "MThd");
}

TEST(SaveFileAtomically, ReplacesTheFileAndKeepsItsMode) {
    test::TempDir dir;
    const std::string path = dir.File("song.syx");
    test::WriteFile(path, {1, 2, 3});
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
    const std::vector<uint8_t> bytes(1000, 0x42);
    std::string message;
    ASSERT_TRUE(SaveFileAtomically(path, bytes, message)) << message;
    EXPECT_EQ(test::ReadFile(path), bytes);
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(SaveFileAtomically, AFailedWriteLeavesThePreviousFileAndNoTemporary) {
    test::TempDir dir;
    const std::string path = dir.File("song.syx");
    test::WriteFile(path, {1, 2, 3});

    // A file size limit makes the write fail even for root.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 100;
    ::setrlimit(RLIMIT_FSIZE, &small);
    std::string message;
    const bool saved_ok = SaveFileAtomically(path, std::vector<uint8_t>(1000, 0x42), message);
    ::setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_FALSE(saved_ok);
    EXPECT_EQ(message, "Can't write file \"" + path + "\": File too large\n");
    EXPECT_EQ(test::ReadFile(path), test::Bytes({1, 2, 3}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(SaveFileAtomically, AFolderThatCannotTakeTheFileGivesTheOpenMessage) {
    test::TempDir dir;
    const std::string path = dir.File("no/such/folder.syx");
    std::string message;
    EXPECT_FALSE(SaveFileAtomically(path, std::vector<uint8_t>(4), message));
    EXPECT_EQ(message, "Can't open file \"" + path + "\": No such file or directory\n");
}

TEST(SaveFileAtomically, SavingThroughALinkReplacesTheLinkedFile) {
    test::TempDir dir;
    test::WriteFile(dir.File("real.syx"), {1});
    std::filesystem::create_symlink(dir.File("real.syx"), dir.File("link.syx"));
    std::string message;
    ASSERT_TRUE(SaveFileAtomically(dir.File("link.syx"), test::Bytes({9, 9}), message));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.syx")));
    EXPECT_EQ(test::ReadFile(dir.File("real.syx")), test::Bytes({9, 9}));
}
