/*
 * Exercises opening, reading, writing, mapping and replacing files against the real file system,
 * and compares exact message texts as well as results. A replacement runs in two steps: Begin
 * makes a temporary with a dot name in the target's folder, and Commit writes the bytes and puts
 * the file in the target's place; an object destroyed in between leaves nothing behind.
 * SaveFileAtomically is held to the same outcome in one call. The umask belongs to the whole
 * process, so the test that changes it does so through objects that put the old value back.
 */
#include "streams/DiskFile.h"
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
    // 77 is a count no read of this 3-byte file can give, so it shows whether Read touched the
    // variable: a request for 0 bytes succeeds and leaves it alone.
    uint32_t count = 77;
    EXPECT_TRUE(file.Read(buffer, 0, message, &count));
    EXPECT_EQ(count, 77u);
    // Asking for 8 bytes when 3 are left is a success, not an error, so a caller that needs all 8
    // has to look at the count.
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
    // The message quotes the path and ends with a line break, and the code of the failure can
    // still be asked for afterwards.
    EXPECT_EQ(message, "Can't open file \"" + missing + "\": No such file or directory\n");
    EXPECT_EQ(file.GetErrorCode(), static_cast<uint32_t>(ENOENT));
}

// A disk that is full: /dev/full, which Open itself refuses as no regular file.
class CFullDisk : public CDiskFile {
public:
    // Fills the inherited members by hand in place of Open. The path is needed as well as the
    // handle, because a failed Write names it in its message and gets no path from its caller.
    CFullDisk() {
        handle = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        path = "/dev/full";
    }
};

TEST(DiskFile, AFullDiskGivesTheSystemText) {
    CFullDisk file;
    // Where the device cannot be opened the test stops here, before a Write on a bad handle gives
    // some other text.
    ASSERT_TRUE(file.IsOpen());
    std::string message;
    const uint8_t bytes[4] = {};
    EXPECT_FALSE(file.Write(bytes, 4, message));
    EXPECT_EQ(message, "Can't write file \"/dev/full\": No space left on device\n");
}

// Opening a pipe normally blocks until the other end is opened too, so an Open that waits would
// show here as a test that does not finish.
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
        // A refusal must leave no handle behind, even for a path such as /dev/null that the system
        // itself is willing to open.
        EXPECT_FALSE(file.IsOpen());
    }
    CMappedFile mapped;
    std::string message;
    EXPECT_FALSE(mapped.Open(pipe, message));
    std::string saveMessage;
    // The reason differs from the one for opening the pipe to write above: a save turns the pipe
    // down for its type, not because it has no reader.
    EXPECT_FALSE(SaveFileAtomically(pipe, test::Bytes({1}), saveMessage));
    EXPECT_EQ(saveMessage, "Can't open file \"" + pipe + "\": Operation not supported\n");
    // Renaming a temporary over a pipe would succeed and remove the pipe, so the type has to be
    // checked before anything is put in its place.
    EXPECT_TRUE(std::filesystem::is_fifo(pipe)) << "the pipe is not replaced by a file";
}

TEST(MappedFile, MapsAWholeFileAndRefusesAnEmptyOne) {
    test::TempDir dir;
    test::WriteFile(dir.File("dump.syx"), {0xF0, 0xF7});
    test::WriteFile(dir.File("empty.syx"), {});
    CMappedFile mapped;
    std::string message;
    ASSERT_TRUE(mapped.Open(dir.File("dump.syx"), message));
    // Must hold before the view is indexed: with 2 bytes, index 1 is the last one.
    ASSERT_EQ(mapped.GetFileSize(), 2u);
    EXPECT_EQ(mapped.GetView()[1], 0xF7);
    // The same object still holds the first mapping. A failed Open drops it, so the view becomes
    // null and a pointer taken earlier must not be used after a second Open.
    EXPECT_FALSE(mapped.Open(dir.File("empty.syx"), message));
    EXPECT_EQ(mapped.GetView(), nullptr);
    EXPECT_EQ(message, "Can't open file \"" + dir.File("empty.syx") + "\": The file is empty\n");
    EXPECT_FALSE(mapped.Open(dir.Path().string(), message)) << "a folder is no file";
}

TEST(SaveFileAtomically, ReplacesTheFileAndKeepsItsMode) {
    test::TempDir dir;
    const std::string path = dir.File("song.syx");
    test::WriteFile(path, {1, 2, 3});
    // Read and write for the owner and read for the group is 0640. The file that takes the place
    // of the old one is a new file, so this mode survives only if the save carries it over.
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
    // The iterator leaves out the entries for the folder itself and its parent, so 1 means
    // song.syx alone; a temporary left behind would make it 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(SaveFileAtomically, AFailedWriteLeavesThePreviousFileAndNoTemporary) {
    test::TempDir dir;
    const std::string path = dir.File("song.syx");
    test::WriteFile(path, {1, 2, 3});

    std::string message;
    // The result is kept and checked after the block, so that the limit covers the save and not
    // the expectations and reads that follow.
    bool saved_ok = false;
    {
        // 1000 bytes against a limit of 100 make the write fail partway, after the temporary has
        // already been made.
        const test::FileSizeLimit limit(100);
        saved_ok = SaveFileAtomically(path, std::vector<uint8_t>(1000, 0x42), message);
    }

    EXPECT_FALSE(saved_ok);
    // The message names the file the user asked for, although the write that failed went to the
    // temporary.
    EXPECT_EQ(message, "Can't write file \"" + path + "\": File too large\n");
    EXPECT_EQ(test::ReadFile(path), test::Bytes({1, 2, 3}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

// With the folder missing there is no place for the temporary, and the failure is again reported
// under the target's path.
TEST(SaveFileAtomically, AFolderThatCannotTakeTheFileGivesTheOpenMessage) {
    test::TempDir dir;
    const std::string path = dir.File("no/such/folder.syx");
    std::string message;
    EXPECT_FALSE(SaveFileAtomically(path, std::vector<uint8_t>(4), message));
    EXPECT_EQ(message, "Can't open file \"" + path + "\": No such file or directory\n");
}

// The id of a process that has ended.
pid_t EndedProcess() {
    // The wait matters as much as the exit: until its parent has collected it, an ended child
    // keeps its id and still counts as existing.
    const pid_t child = ::fork();
    // _exit leaves out the exit handlers and does not flush the output buffers copied from the
    // test program, which would otherwise print twice.
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST(SaveFileAtomically, RemovesTheTemporariesOfKilledSavesOfTheSameFile) {
    test::TempDir dir;
    const std::string dead = std::to_string(EndedProcess());
    // The parent of the test is a running process that is not the test itself, so its id stands
    // for another program's save in progress.
    const std::string alive = std::to_string(::getppid());
    // A temporary is named by a dot, the target's name, a process id, a dash, a number and .tmp;
    // both the first number and a later one have to be recognised.
    const std::vector<std::string> stale = {".song.syx." + dead + "-0.tmp",
                                            ".song.syx." + dead + "-17.tmp"};
    // Each name differs from a stale one in a single point; the last lacks only the leading dot.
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
    // The target does not exist yet, so the removal of stale temporaries cannot depend on finding
    // an older song.syx.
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
        // One object is used for a Begin that fails and then for one that works: a failure must
        // leave it ready for another try.
        CFileReplacement replacement;
        EXPECT_FALSE(replacement.Begin(dir.File("no/such/dump.syx"), message));
        EXPECT_EQ(message, "Can't open file \"" + dir.File("no/such/dump.syx") +
                               "\": No such file or directory\n");
        ASSERT_TRUE(replacement.Begin(dir.File("dump.syx"), message));
    }
    // The block ended without a Commit, so the temporary is gone and dump.syx was not created
    // either.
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
    // Renaming a temporary over the link's own path would turn the link into a plain file and
    // leave real.syx with its old byte, so the link has to be resolved first.
    ASSERT_TRUE(SaveFileAtomically(dir.File("link.syx"), test::Bytes({9, 9}), message));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.syx")));
    EXPECT_EQ(test::ReadFile(dir.File("real.syx")), test::Bytes({9, 9}));
}

TEST(SaveFileAtomically, ADanglingLinkGetsItsFileAndStaysALink) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.File("sub"));
    // A chain of relative links: each is read from its own folder.
    std::filesystem::create_symlink("sub/middle.syx", dir.File("link.syx"));
    // Read from sub, this leads to sub/new.syx; read from the folder of the first link it would
    // wrongly create new.syx beside link.syx.
    std::filesystem::create_symlink("new.syx", dir.File("sub/middle.syx"));
    std::string message;
    ASSERT_TRUE(SaveFileAtomically(dir.File("link.syx"), test::Bytes({5}), message)) << message;
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.syx")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("sub/middle.syx")));
    EXPECT_EQ(test::ReadFile(dir.File("sub/new.syx")), test::Bytes({5}));
}

// The mode a file has, with the file-type bits dropped.
unsigned ModeOf(const std::string& path) {
    // Zeroed at the start, so that a failed stat, which does not end the function, gives mode 0
    // and not random bits. The mask 07777 keeps the set-id and sticky bits beside the nine
    // permission bits.
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// The temporaries in a folder: names that start with a dot.
std::vector<std::string> Temporaries(const test::TempDir& dir) {
    std::vector<std::string> names;
    // The iterator gives entries in no fixed order, so callers may not rely on which name comes
    // first.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        if (entry.path().filename().string().starts_with('.'))
            names.push_back(entry.path().filename().string());
    }
    return names;
}

// Sets the process's umask while it lives.
class Umask {
public:
    // umask hands back the old mask as it sets the new one, so one call does both. Nested objects
    // end in reverse order and so undo their masks correctly.
    explicit Umask(mode_t mask) : saved(::umask(mask)) {}
    ~Umask() { ::umask(saved); }
    // A copy would restore the old mask a second time, possibly while another one is meant to
    // hold.
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t saved;
};

TEST(FileReplacement, TheTemporaryIsPrivateUntilCommitGivesItTheTargetsMode) {
    test::TempDir dir;
    // With a mask of 0 nothing is filtered, so the 0600 found below must have been asked for when
    // the temporary was made.
    const Umask mask(0);
    struct Case {
        const char* name;
        int mode; // of the file before, or -1 for none
        unsigned expected;
    } cases[] = {
        {"shared.syx", 0644, 0644},
        {"private.syx", 0600, 0600},
        {"odd.syx", 0741, 0741},
        {"new.syx", -1, 0666}, // 0666 less the umask
    };
    // The cases share a folder, so finding exactly one temporary each time also shows that the
    // earlier commits left none.
    for (const Case& c : cases) {
        const std::string path = dir.File(c.name);
        if (c.mode >= 0) {
            test::WriteFile(path, {1});
            ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(c.mode)), 0);
        }
        CFileReplacement replacement;
        std::string message;
        ASSERT_TRUE(replacement.Begin(path, message)) << message;
        const std::vector<std::string> temporaries = Temporaries(dir);
        ASSERT_EQ(temporaries.size(), 1u) << c.name;
        // Looked at between Begin and Commit: even for a target with mode 0644 other users cannot
        // read the unfinished contents.
        EXPECT_EQ(ModeOf(dir.File(temporaries[0])), 0600u) << c.name;
        ASSERT_TRUE(replacement.Commit(test::Bytes({2}), message)) << message;
        EXPECT_EQ(ModeOf(path), c.expected) << c.name;
    }
    // A new file gets 0666 without the bits of the mask: 027 takes write from the group and
    // everything from others, which leaves 0640.
    const Umask strict(027);
    std::string message;
    ASSERT_TRUE(SaveFileAtomically(dir.File("masked.syx"), test::Bytes({3}), message));
    EXPECT_EQ(ModeOf(dir.File("masked.syx")), 0640u);
}

TEST(FileReplacement, TemporaryNamesCarryARandomPart) {
    test::TempDir dir;
    const std::string pid = std::to_string(::getpid());
    // What a save with a counter would have taken first.
    test::WriteFile(dir.File(".dump.syx." + pid + "-0.tmp"), {1});
    // Two replacements of the same target are open at once in one process, so the process id alone
    // cannot keep their names apart.
    CFileReplacement first, second;
    std::string message;
    ASSERT_TRUE(first.Begin(dir.File("dump.syx"), message)) << message;
    ASSERT_TRUE(second.Begin(dir.File("dump.syx"), message)) << message;
    std::vector<std::string> names = Temporaries(dir);
    // Takes out the file planted above, so that just the two names made by Begin are left.
    std::erase(names, ".dump.syx." + pid + "-0.tmp");
    ASSERT_EQ(names.size(), 2u);
    EXPECT_NE(names[0], names[1]);
    for (const std::string& name : names) {
        const std::string prefix = ".dump.syx." + pid + "-";
        ASSERT_TRUE(name.starts_with(prefix) && name.ends_with(".tmp")) << name;
        // What remains between the prefix and the 4 characters of .tmp must be 16 lowercase
        // hexadecimal digits.
        const std::string random = name.substr(prefix.size(), name.size() - prefix.size() - 4);
        EXPECT_EQ(random.size(), 16u) << name;
        EXPECT_EQ(random.find_first_not_of("0123456789abcdef"), std::string::npos) << name;
    }
}

// Giving files and links to another user takes root; elsewhere these tests are skipped.
constexpr uid_t kOtherUser = 54321;
// Differs from the user id, so that a mix-up of owner and group would be noticed.
constexpr gid_t kOtherGroup = 54322;

TEST(SaveFileAtomically, KeepsTheOwnerAndGroup) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file to another user";
    test::TempDir dir;
    const std::string path = dir.File("theirs.syx");
    test::WriteFile(path, {1});
    ASSERT_EQ(::chown(path.c_str(), kOtherUser, kOtherGroup), 0);
    // Set after the chown, because a change of owner can clear the set-user-id bit in 04750. The
    // save faces the same order when it gives the new file its owner and mode.
    ASSERT_EQ(::chmod(path.c_str(), 04750), 0);
    std::string message;
    ASSERT_TRUE(SaveFileAtomically(path, test::Bytes({2}), message)) << message;
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, kOtherUser);
    EXPECT_EQ(info.st_gid, kOtherGroup);
    EXPECT_EQ(info.st_mode & 07777, 04750u) << "the change of owner clears no mode bit";
}

// Follows the rule Linux has for protected symbolic links: in a folder that is both sticky and
// writable by everyone, a link is followed only if it belongs to the user following it or to the
// folder's owner.
TEST(SaveFileAtomically, FollowsALinkOnlyAsTheSystemProtectsLinks) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a link to another user";
    struct Case {
        mode_t folderMode;
        bool folderIsTheirs;
        bool linkIsTheirs;
        bool followed;
    } cases[] = {
        {01777, false, false, true}, // a shared folder, the saving user's own link
        {01777, false, true, false}, // planted by another user
        {01777, true, true, true},   // the link of the folder's owner
        {00777, false, true, true},  // not sticky: anyone could replace the file anyway
        {01755, false, true, true},  // sticky but not everyone's
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const std::string real = dir.File("real.syx");
        test::WriteFile(real, {1});
        std::filesystem::create_directory(dir.File("shared"));
        const std::string shared = dir.File("shared");
        const std::string link = dir.File("shared/link.syx");
        std::filesystem::create_symlink(real, link);
        // A separate chmod gives the exact mode, sticky bit included; the mode given on creation
        // would be cut by the umask.
        ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
        if (c.folderIsTheirs) {
            ASSERT_EQ(::chown(shared.c_str(), kOtherUser, kOtherGroup), 0);
        }
        if (c.linkIsTheirs) {
            // lchown changes the link itself, where chown would follow it and give real.syx away.
            ASSERT_EQ(::lchown(link.c_str(), kOtherUser, kOtherGroup), 0);
        }
        std::string message;
        const bool saved = SaveFileAtomically(link, test::Bytes({2}), message);
        EXPECT_EQ(saved, c.followed) << std::oct << c.folderMode << " " << message;
        // The link must still be a link in both outcomes; the contents of the real file tell
        // whether it was followed.
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_EQ(test::ReadFile(real), test::Bytes({c.followed ? 2 : 1}));
        if (!c.followed) {
            EXPECT_EQ(message, "Can't open file \"" + link +
                                   "\": It is a link of another user in a folder everyone may "
                                   "write, which is not followed\n");
        }
    }
}
