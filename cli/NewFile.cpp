#include "cli/NewFile.h"

#include "streams/Format.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Enough for a dump every second of a long day: beyond that something else is wrong.
constexpr int kMostClashes = 1000;

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes = bytes.subspan(static_cast<size_t>(n));
    }
    return fsync(fd) == 0;
}

// A file without a name in the folder, holding the bytes; -1 with errno set when it cannot be.
// Where the file system has no unnamed files, a named temporary stands in; temporary is then
// its path.
int WriteUnnamed(const std::string& folder, std::span<const uint8_t> bytes,
                 std::string& temporary) {
    int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        std::string pattern = folder + "/.mmt8-XXXXXX";
        fd = mkostemp(pattern.data(), O_CLOEXEC);
        if (fd >= 0) {
            temporary = pattern;
            // As an unnamed file would be made: for everyone the umask allows.
            const mode_t mask = umask(0);
            umask(mask);
            fchmod(fd, 0666 & ~mask);
        }
    }
    if (fd < 0)
        return -1;
    if (!WriteAll(fd, bytes)) {
        const int error = errno;
        close(fd);
        if (!temporary.empty())
            unlink(temporary.c_str());
        errno = error;
        return -1;
    }
    return fd;
}

// Gives the written file its name, failing with EEXIST when the name is taken.
bool Link(int fd, const std::string& temporary, const std::string& path) {
    if (!temporary.empty())
        return link(temporary.c_str(), path.c_str()) == 0;
    const std::string self = Format("/proc/self/fd/%d", fd);
    return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

} // namespace

bool SaveNewFile(const std::string& folder, const std::string& name, std::span<const uint8_t> bytes,
                 std::string& path, std::string& message) {
    std::string temporary;
    const int fd = WriteUnnamed(folder, bytes, temporary);
    if (fd < 0) {
        message = Format("Can't write file \"%s/%s.syx\": %s\n", folder.c_str(), name.c_str(),
                         std::strerror(errno));
        return false;
    }
    bool linked = false;
    int error = 0;
    for (int n = 1; n <= kMostClashes && !linked; ++n) {
        path = n == 1 ? Format("%s/%s.syx", folder.c_str(), name.c_str())
                      : Format("%s/%s-%d.syx", folder.c_str(), name.c_str(), n);
        linked = Link(fd, temporary, path);
        error = errno;
        if (!linked && error != EEXIST)
            break;
    }
    close(fd);
    if (!temporary.empty())
        unlink(temporary.c_str());
    if (!linked) {
        message = Format("Can't write file \"%s\": %s\n", path.c_str(), std::strerror(error));
        return false;
    }
    // The name is on disk only once the folder is.
    if (const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

std::string DumpName(std::time_t when) {
    std::tm local{};
    char text[32] = "mmt8";
    if (localtime_r(&when, &local) != nullptr)
        std::strftime(text, sizeof text, "mmt8-%Y%m%d-%H%M%S", &local);
    return text;
}
