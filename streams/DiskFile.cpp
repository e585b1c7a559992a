#include "streams/DiskFile.h"

#include "streams/Format.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kOpenMessage = "Can't open file \"%s\": %s\n";
const char* const kReadMessage = "Can't read file \"%s\": %s\n";
const char* const kWriteMessage = "Can't write file \"%s\": %s\n";
const char* const kSeekMessage = "Can't seek file \"%s\": %s\n";
const char* const kMapViewMessage = "Can't create mapping view for file \"%s\": %s\n";

std::string SystemText(int code) {
    std::string text = std::strerror(code);
    std::erase(text, '\r');
    std::erase(text, '\n');
    return text;
}

// Writes all n bytes, resuming after interrupted or partial writes.
bool WriteAll(int fd, const uint8_t* bytes, size_t n, size_t& written) {
    written = 0;
    while (written < n) {
        const ssize_t r = ::write(fd, bytes + written, n - written);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (r == 0) {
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

// A temporary of an earlier save of base, ".BASE.PID-N.tmp": the saving process's id, or 0.
pid_t TemporaryOwner(const std::string& name, const std::string& base) {
    const std::string prefix = "." + base + ".";
    if (!name.starts_with(prefix) || !name.ends_with(".tmp"))
        return 0;
    const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    const size_t dash = middle.find('-');
    if (dash == 0 || dash == std::string::npos || dash + 1 == middle.size())
        return 0;
    const auto digits = [](std::string_view text) {
        return text.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (!digits(std::string_view(middle).substr(0, dash)) ||
        !digits(std::string_view(middle).substr(dash + 1)) || dash > 9)
        return 0;
    return static_cast<pid_t>(std::stol(middle.substr(0, dash)));
}

// Removes what saves of base that were killed left behind: temporaries whose process is gone.
void RemoveStaleTemporaries(const std::string& folder, const std::string& base) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t owner = TemporaryOwner(entry->d_name, base);
        if (owner <= 0 || owner == ::getpid())
            continue;
        if (::kill(owner, 0) != 0 && errno == ESRCH)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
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
    do
        fd = ::open(newPath.c_str(), flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        SetError(errno);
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
    handle = fd;
    path = newPath;
    SetError(0);
    return true;
}

void CDiskFile::Close() {
    if (handle >= 0) {
        ::close(handle);
        handle = -1;
        path.clear();
    }
}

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

void CFileReplacement::Abandon() {
    if (fd >= 0) {
        ::close(fd);
        ::unlink(temporary.c_str());
        fd = -1;
    }
}

bool CFileReplacement::Fail(const char* format, int code, std::string& message) {
    Abandon();
    message = Format(format, path.c_str(), SystemText(code).c_str());
    return false;
}

bool CFileReplacement::Begin(const std::string& newPath, std::string& message) {
    Abandon();
    path = newPath;
    // Saving through a link replaces the file it points at, not the link.
    target = path;
    struct stat existing {};
    exists = ::stat(path.c_str(), &existing) == 0;
    mode = existing.st_mode & 07777;
    if (exists) {
        // A folder, a pipe or a device is never replaced by a file.
        if (!S_ISREG(existing.st_mode))
            return Fail(kOpenMessage, NotRegularReason(existing), message);
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    }
    const size_t slash = target.rfind('/');
    folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    RemoveStaleTemporaries(folder, base);

    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = Format("%s.%s.%d-%u.tmp", slash == std::string::npos ? "" : folder.c_str(),
                           base.c_str(), static_cast<int>(::getpid()), counter++);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return Fail(kOpenMessage, errno, message);
    }
    if (fd < 0)
        return Fail(kOpenMessage, EEXIST, message);
    if (exists)
        ::fchmod(fd, mode);
    return true;
}

bool CFileReplacement::Commit(std::span<const uint8_t> bytes, std::string& message) {
    if (fd < 0)
        return Fail(kWriteMessage, EBADF, message);
    size_t written = 0;
    if (!WriteAll(fd, bytes.data(), bytes.size(), written))
        return Fail(kWriteMessage, errno, message);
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
    return replacement.Begin(path, message) && replacement.Commit(bytes, message);
}
