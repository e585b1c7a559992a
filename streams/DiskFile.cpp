#include "streams/DiskFile.h"

#include "streams/Format.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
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
    int flags = O_CLOEXEC | (access == Access::Read ? O_RDONLY : O_WRONLY);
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
    // A folder opens for reading on POSIX but is no file to read.
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        SetError(EISDIR);
        message = Format(kOpenMessage, newPath.c_str(), errorText.c_str());
        return false;
    }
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

bool SaveFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                        std::string& message) {
    auto fail = [&](const char* format, int code) {
        message = Format(format, path.c_str(), SystemText(code).c_str());
        return false;
    };

    // Saving through a link replaces the file it points at, not the link.
    std::string target = path;
    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists) {
        if (S_ISDIR(existing.st_mode))
            return fail(kOpenMessage, EISDIR);
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    }
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);

    static std::atomic<unsigned> counter{0};
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = Format("%s.%s.%d-%u.tmp", slash == std::string::npos ? "" : folder.c_str(),
                           base.c_str(), static_cast<int>(::getpid()), counter++);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return fail(kOpenMessage, errno);
    }
    if (fd < 0)
        return fail(kOpenMessage, EEXIST);

    auto abandon = [&](const char* format, int code) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return fail(format, code);
    };
    if (exists)
        ::fchmod(fd, existing.st_mode & 07777);
    size_t written = 0;
    if (!WriteAll(fd, bytes.data(), bytes.size(), written))
        return abandon(kWriteMessage, errno);
    if (::fsync(fd) != 0)
        return abandon(kWriteMessage, errno);
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        return fail(kWriteMessage, code);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        return fail(kWriteMessage, code);
    }
    // Make the rename itself durable.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}
