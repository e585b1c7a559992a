/*
 * Keeps wake-ups in a non-blocking eventfd counter: a signal adds one, and a successful wait reads
 * the count back to zero.
 */
#include "midi/EventFd.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

CEventFd::CEventFd() : fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CEventFd::~CEventFd() {
    if (fd >= 0)
        ::close(fd);
}

void CEventFd::Signal() {
    const uint64_t one = 1;
    // Fails only when the counter is full, and then a wake-up is pending anyway.
    [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
}

void CEventFd::Clear() {
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(fd, &count, sizeof count);
}

bool CEventFd::Wait(std::chrono::milliseconds limit) {
    pollfd entry{fd, POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Worked out anew each round, so a poll interrupted by EINTR does not extend the deadline.
        // A deadline already passed gives 0, because poll would take a negative time as no limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const int result = ::poll(&entry, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
        if (result > 0) {
            Clear();
            return true;
        }
        if (result == 0 || errno != EINTR)
            return false;
    }
}
