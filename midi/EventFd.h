#pragma once

#include <chrono>

// A wake-up that a thread can give without blocking or taking a lock (the JACK process
// callback, a signal from another thread) and another can wait for with a time limit, also
// beside other file descriptors in poll. Wake-ups given while nobody waits are kept, but
// several count as one.
class CEventFd {
public:
    CEventFd();
    ~CEventFd();
    CEventFd(const CEventFd&) = delete;
    CEventFd& operator=(const CEventFd&) = delete;

    void Signal();
    // True when woken within the limit; the wake-ups so far are then used up.
    bool Wait(std::chrono::milliseconds limit);
    // Uses up the wake-ups so far without waiting.
    void Clear();
    int Fd() const { return fd; }

private:
    int fd;
};
