#include "streams/DiskFile.h"
#include "streams/Exceptions.h"
#include "streams/MidiFileStream.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
}

// A disk that is full: /dev/full, which Open itself refuses as no regular file.
class CFullDisk : public CDiskFile {
public:
    CFullDisk() {
        handle = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        path = "/dev/full";
    }
};

TEST(DiskFile, AFullDiskGivesTheSystemText) {
    CFullDisk file;
    ASSERT_TRUE(file.IsOpen());
    std::string message;
    const uint8_t bytes[4] = {};
    EXPECT_FALSE(file.Write(bytes, 4, message));
    EXPECT_EQ(message, "Can't write file \"/dev/full\": No space left on device\n");
}

TEST(DiskFile, RefusesAnythingButARegularFileWithoutWaiting) {
    test::TempDir dir;
    const std::string pipe = dir.File("pipe.syx");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        std::string path;
        CDiskFile::Access access;
        const char* reason;
    } cases[] = {
        {pipe, CDiskFile::Access::Read, "Operation not supported"},
        // Nobody reads the pipe: the system says so at once.
        {pipe, CDiskFile::Access::Write, "No such device or address"},
        {"/dev/null", CDiskFile::Access::Read, "Operation not supported"},
        {"/dev/null", CDiskFile::Access::Write, "Operation not supported"},
        {dir.Path().string(), CDiskFile::Access::Read, "Is a directory"},
    };
    for (const Case& c : cases) {
        CDiskFile file;
        std::string message;
        EXPECT_FALSE(file.Open(c.path, message, c.access, CDiskFile::Creation::OpenExisting));
        EXPECT_EQ(message, "Can't open file \"" + c.path + "\": " + c.reason + "\n");
        EXPECT_FALSE(file.IsOpen());
    }
    CMappedFile mapped;
    std::string message;
    EXPECT_FALSE(mapped.Open(pipe, message));
    std::string saveMessage;
    EXPECT_FALSE(SaveFileAtomically(pipe, test::Bytes({1}), saveMessage));
    EXPECT_EQ(saveMessage, "Can't open file \"" + pipe + "\": Operation not supported\n");
    EXPECT_TRUE(std::filesystem::is_fifo(pipe)) << "the pipe is not replaced by a file";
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
    EXPECT_EQ(message, "Can't open file \"" + dir.File("empty.syx") + "\": The file is empty\n");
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
    EXPECT_NO_THROW(stream.Write("MThd", 4));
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

    std::string message;
    bool saved_ok = false;
    {
        const test::FileSizeLimit limit(100);
        saved_ok = SaveFileAtomically(path, std::vector<uint8_t>(1000, 0x42), message);
    }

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

// The id of a process that has ended.
pid_t EndedProcess() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST(SaveFileAtomically, RemovesTheTemporariesOfKilledSavesOfTheSameFile) {
    test::TempDir dir;
    const std::string dead = std::to_string(EndedProcess());
    const std::string alive = std::to_string(::getppid());
    const std::vector<std::string> stale = {".song.syx." + dead + "-0.tmp",
                                            ".song.syx." + dead + "-17.tmp"};
    const std::vector<std::string> kept = {
        ".song.syx." + alive + "-0.tmp", // its save may still be running
        ".other.syx." + dead + "-0.tmp", // another file's
        ".song.syx." + dead + "-x.tmp",  // not one of ours
        "song.syx." + dead + "-0.tmp",
    };
    for (const auto& name : stale)
        test::WriteFile(dir.File(name), {1});
    for (const auto& name : kept)
        test::WriteFile(dir.File(name), {1});
    std::string message;
    ASSERT_TRUE(SaveFileAtomically(dir.File("song.syx"), test::Bytes({2}), message)) << message;
    for (const auto& name : stale)
        EXPECT_FALSE(std::filesystem::exists(dir.File(name))) << name;
    for (const auto& name : kept)
        EXPECT_TRUE(std::filesystem::exists(dir.File(name))) << name;
}

TEST(FileReplacement, BeginFindsAnUnwritableFolderAndAnAbandonedOneLeavesNothing) {
    test::TempDir dir;
    std::string message;
    {
        CFileReplacement replacement;
        EXPECT_FALSE(replacement.Begin(dir.File("no/such/dump.syx"), message));
        EXPECT_EQ(message, "Can't open file \"" + dir.File("no/such/dump.syx") +
                               "\": No such file or directory\n");
        ASSERT_TRUE(replacement.Begin(dir.File("dump.syx"), message));
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 0);
    CFileReplacement replacement;
    ASSERT_TRUE(replacement.Begin(dir.File("dump.syx"), message));
    ASSERT_TRUE(replacement.Commit(test::Bytes({7}), message));
    EXPECT_EQ(test::ReadFile(dir.File("dump.syx")), test::Bytes({7}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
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
