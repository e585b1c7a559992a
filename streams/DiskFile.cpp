#include "streams/DiskFile.h"

#include "streams/Format.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kOpenMessage = "Can't open file \"%s\": %s\n";
const char* const kReadMessage = "Can't read file \"%s\": %s\n";
const char* const kWriteMessage = "Can't write file \"%s\": %s\n";
const char* const kSeekMessage = "Can't seek file \"%s\": %s\n";
const char* const kMapViewMessage = "Can't create mapping view for file \"%s\": %s\n";
// Not a system code: a link the system would not follow either.
constexpr int kForeignLink = -1;
const char* const kForeignLinkText =
    "It is a link of another user in a folder everyone may write, which is not followed";

// Line breaks are stripped so that the reason stays on one line of the message.
std::string SystemText(int code) {
    std::string text = std::strerror(code);
    std::erase(text, '\r');
    std::erase(text, '\n');
    return text;
}

// Writes all n bytes, resuming after interrupted or partial writes.
bool WriteAll(int fd, const uint8_t* bytes, size_t n, size_t& written) {
    // The count in written is valid on failure too, and errno then holds the reason. With n = 10
    // and a first write of 4, the next call asks for 6 bytes from offset 4.
    written = 0;
    while (written < n) {
        const ssize_t r = ::write(fd, bytes + written, n - written);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (r == 0) {
            // A write that returns 0 reports no error, yet callers read errno after a false
            // result, so a reason is supplied.
            errno = ENOSPC;
            return false;
        }
        written += static_cast<size_t>(r);
    }
    return true;
}

// Why a file that is not a regular one is refused: pipes and devices would block or never end.
int NotRegularReason(const struct stat& info) {
    return S_ISDIR(info.st_mode) ? EISDIR : ENOTSUP;
}

// A temporary of an earlier save of base, ".BASE.PID-RANDOM.tmp": the saving process's id, or 0.
pid_t TemporaryOwner(const std::string& name, const std::string& base) {
    const std::string prefix = "." + base + ".";
    if (!name.starts_with(prefix) || !name.ends_with(".tmp"))
        return 0;
    const std::string_view middle =
        std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - 4);
    const size_t dash = middle.find('-');
    if (dash == 0 || dash == std::string::npos || dash + 1 == middle.size() || dash > 9 ||
        middle.substr(0, dash).find_first_not_of("0123456789") != std::string_view::npos ||
        middle.substr(dash + 1).find_first_not_of("0123456789abcdef") != std::string_view::npos)
        return 0;
    return static_cast<pid_t>(std::stol(std::string(middle.substr(0, dash))));
}

// Removes what saves of base that were killed left behind: temporaries whose process is gone.
void RemoveStaleTemporaries(const std::string& folder, const std::string& base) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t owner = TemporaryOwner(entry->d_name, base);
        // A temporary with this process's own id may belong to another replacement still under
        // way, so it stays.
        if (owner <= 0 || owner == ::getpid())
            continue;
        // Signal 0 only probes for the process. ESRCH alone shows that it is gone; EPERM, for
        // example, means that it runs under another user.
        if (::kill(owner, 0) != 0 && errno == ESRCH)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// A part of a temporary's name that nobody can guess, so that no planted file blocks a save.
std::string RandomPart() {
    uint64_t value = 0;
    if (::getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value))
        value = std::random_device()() ^ uint64_t { std::random_device()() } << 32;
    return Format("%016llx", static_cast<unsigned long long>(value));
}

// The mode a new file gets: 0666 less the process's umask, read without changing it.
mode_t NewFileMode() {
    mode_t mask = 022;
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned value = 0;
        while (std::fgets(line, sizeof line, status) != nullptr) {
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = static_cast<mode_t>(value);
                break;
            }
        }
        std::fclose(status);
    }
    return 0666 & ~mask;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Where saving to path writes: the file at the end of its links, followed as the system does
// when it protects links (not one that another user owns in a shared folder such as /tmp, that
// is a sticky folder everyone may write). Links inside the folder's path are left to the system.
// 0, or why the link is not followed.
int FollowLinks(const std::string& path, std::string& target) {
    target = path;
    for (int links = 0;; ++links) {
        struct stat link {};
        if (::lstat(target.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
            return 0;
        if (links == 40)
            return ELOOP;
        struct stat folder {};
        if (::stat(FolderOf(target).c_str(), &folder) != 0)
            return errno;
        const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
        if (shared && link.st_uid != ::geteuid() && link.st_uid != folder.st_uid)
            return kForeignLink;
        std::string to(static_cast<size_t>(link.st_size) + 1, '\0');
        const ssize_t n = ::readlink(target.c_str(), to.data(), to.size());
        if (n < 0 || static_cast<size_t>(n) >= to.size())
            return n < 0 ? errno : EAGAIN;
        to.resize(static_cast<size_t>(n));
        target = to.starts_with('/') || target.find('/') == std::string::npos
                     ? to
                     : target.substr(0, target.rfind('/') + 1) + to;
    }
}

} // namespace

CDiskFile::~CDiskFile() {
    CDiskFile::Close();
}

void CDiskFile::SetError(int code) {
    errorCode = static_cast<uint32_t>(code);
    errorText = SystemText(code);
}

std::string CDiskFile::FormatError(const char* format) const {
    return Format(format, path.c_str(), errorText.c_str());
}

bool CDiskFile::Open(const std::string& newPath, std::string& message, Access access,
                     Creation creation) {
    Close();
    // Without blocking: opening a named pipe would otherwise wait for its other end.
    int flags = O_CLOEXEC | O_NONBLOCK | (access == Access::Read ? O_RDONLY : O_WRONLY);
    if (creation == Creation::CreateAlways)
        flags |= O_CREAT | O_TRUNC;
    int fd;
    // A signal can interrupt open before it finishes, in which case it is simply tried again.
    do
        fd = ::open(newPath.c_str(), flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        SetError(errno);
        // The member path is not set yet, so the message is built from newPath instead of through
        // FormatError.
        message = Format(kOpenMessage, newPath.c_str(), errorText.c_str());
        return false;
    }
    // Folders, pipes and devices open on POSIX but are no files to read or write.
    struct stat info {};
    const int code = ::fstat(fd, &info) != 0 ? errno
                     : S_ISREG(info.st_mode) ? 0
                                             : NotRegularReason(info);
    if (code != 0) {
        ::close(fd);
        SetError(code);
        message = Format(kOpenMessage, newPath.c_str(), errorText.c_str());
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The handle and path are set only once the file is accepted, so IsOpen stays false after a
    // failed Open.
    handle = fd;
    path = newPath;
    SetError(0);
    return true;
}

// The error code and text are kept, so the reason for an earlier failure can still be read
// afterwards. A second call does nothing.
void CDiskFile::Close() {
    if (handle >= 0) {
        ::close(handle);
        handle = -1;
        path.clear();
    }
}

// Loops because one read may return fewer bytes than asked for. On failure bytesRead receives the
// partial count, but with n = 0 it is left untouched, so callers should initialise it.
bool CDiskFile::Read(void* buffer, uint32_t n, std::string& message, uint32_t* bytesRead) {
    if (n == 0)
        return true;
    size_t done = 0;
    auto* bytes = static_cast<uint8_t*>(buffer);
    while (done < n) {
        const ssize_t r = ::read(handle, bytes + done, n - done);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            SetError(errno);
            message = FormatError(kReadMessage);
            if (bytesRead != nullptr)
                *bytesRead = static_cast<uint32_t>(done);
            return false;
        }
        if (r == 0)
            break; // end of file: a shorter read is still a success
        done += static_cast<size_t>(r);
    }
    if (bytesRead != nullptr)
        *bytesRead = static_cast<uint32_t>(done);
    return true;
}

// A false result can follow a partial write; bytesWritten then tells how many bytes went out. As
// in Read, n = 0 leaves it untouched.
bool CDiskFile::Write(const void* buffer, uint32_t n, std::string& message,
                      uint32_t* bytesWritten) {
    if (n == 0)
        return true;
    size_t done = 0;
    const bool ok = WriteAll(handle, static_cast<const uint8_t*>(buffer), n, done);
    if (bytesWritten != nullptr)
        *bytesWritten = static_cast<uint32_t>(done);
    if (!ok) {
        SetError(errno);
        message = FormatError(kWriteMessage);
    }
    return ok;
}

int64_t CDiskFile::Seek(int64_t distance, Origin origin, std::string& message) {
    const int whence =
        origin == Origin::Begin ? SEEK_SET : (origin == Origin::Current ? SEEK_CUR : SEEK_END);
    const off_t result = ::lseek(handle, static_cast<off_t>(distance), whence);
    if (result < 0) {
        SetError(errno);
        message = FormatError(kSeekMessage);
        return -1;
    }
    return result;
}

// Write keeps no buffer of its own, so this only asks the system to bring what it holds to the
// disk.
bool CDiskFile::Flush(std::string& message) {
    if (::fsync(handle) != 0) {
        SetError(errno);
        message = FormatError(kWriteMessage);
        return false;
    }
    return true;
}

CMappedFile::~CMappedFile() {
    CMappedFile::Close();
}

bool CMappedFile::Open(const std::string& newPath, std::string& message, Access access,
                       Creation creation) {
    Close();
    if (!CDiskFile::Open(newPath, message, access, creation))
        return false;
    struct stat info {};
    if (::fstat(handle, &info) != 0) {
        SetError(errno);
        message = FormatError(kOpenMessage);
        return false;
    }
    if (info.st_size == 0) {
        SetError(ENODATA);
        // The system's own text, "No data available", reads like a fault of the disk.
        errorText = "The file is empty";
        message = FormatError(kOpenMessage);
        return false;
    }
    if (info.st_size > UINT32_MAX) {
        SetError(EFBIG);
        message = FormatError(kOpenMessage);
        return false;
    }
    const size_t length = static_cast<size_t>(info.st_size);
    const int protection = access == Access::Read ? PROT_READ : PROT_READ | PROT_WRITE;
    void* mapped = ::mmap(nullptr, length, protection, MAP_SHARED, handle, 0);
    if (mapped == MAP_FAILED) {
        SetError(errno);
        message = FormatError(kMapViewMessage);
        return false;
    }
    view = static_cast<uint8_t*>(mapped);
    fileSize = static_cast<uint32_t>(length);
    SetError(0);
    return true;
}

// Unmapping comes first because it needs the length the view was mapped with. With both members
// cleared, a repeated call skips munmap.
void CMappedFile::Close() {
    if (view != nullptr)
        ::munmap(view, fileSize);
    view = nullptr;
    fileSize = 0;
    CDiskFile::Close();
}

CFileReplacement::~CFileReplacement() {
    Abandon();
}

// An fd of 0 or more marks a temporary that still has to be removed. Commit sets it to -1, so the
// destructor deletes nothing after a successful save.
void CFileReplacement::Abandon() {
    if (fd >= 0) {
        ::close(fd);
        ::unlink(temporary.c_str());
        fd = -1;
    }
}

bool CFileReplacement::Fail(const char* format, int code, std::string& message) {
    Abandon();
    message = Format(format, path.c_str(),
                     code == kForeignLink ? kForeignLinkText : SystemText(code).c_str());
    return false;
}

bool CFileReplacement::Begin(const std::string& newPath, std::string& message) {
    Abandon();
    path = newPath;
    // Saving through a link replaces the file it points at and keeps the link; a dangling
    // link gets its file.
    if (const int code = FollowLinks(path, target); code != 0)
        return Fail(kOpenMessage, code, message);
    struct stat existing {};
    exists = ::stat(target.c_str(), &existing) == 0;
    if (exists) {
        // A folder, a pipe or a device is never replaced by a file.
        if (!S_ISREG(existing.st_mode))
            return Fail(kOpenMessage, NotRegularReason(existing), message);
        mode = existing.st_mode & 07777;
        owner = existing.st_uid;
        group = existing.st_gid;
    }
    const size_t slash = target.rfind('/');
    folder = FolderOf(target);
    const std::string base = target.substr(slash + 1);
    RemoveStaleTemporaries(folder, base);

    const std::string prefix =
        target.substr(0, slash + 1) + Format(".%s.%d-", base.c_str(), static_cast<int>(::getpid()));
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = prefix + RandomPart() + ".tmp";
        // Private until Commit: others may be allowed to read the target, not to watch it
        // being written.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return Fail(kOpenMessage, errno, message);
    }
    if (fd < 0)
        return Fail(kOpenMessage, EEXIST, message);
    return true;
}

bool CFileReplacement::Commit(std::span<const uint8_t> bytes, std::string& message) {
    if (fd < 0)
        return Fail(kWriteMessage, EBADF, message);
    size_t written = 0;
    if (!WriteAll(fd, bytes.data(), bytes.size(), written))
        return Fail(kWriteMessage, errno, message);
    // The target's owner and group where this user may give them (the group alone, else
    // neither), then its mode, which a change of owner may clear.
    if (exists && ::fchown(fd, owner, group) != 0 &&
        ::fchown(fd, static_cast<uid_t>(-1), group) != 0) {
        // The file stays this user's, as a new one would be.
    }
    ::fchmod(fd, exists ? mode : NewFileMode());
    if (::fsync(fd) != 0)
        return Fail(kWriteMessage, errno, message);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0 || ::rename(temporary.c_str(), target.c_str()) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        return Fail(kWriteMessage, code, message);
    }
    // Make the rename itself durable.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool SaveFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                        std::string& message) {
    CFileReplacement replacement;
    // Commit is skipped when Begin fails, so the message keeps Begin's reason.
    return replacement.Begin(path, message) && replacement.Commit(bytes, message);
}
