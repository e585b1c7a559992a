#pragma once

// The window's watch over its MIDI ports. A port whose MIDI system stops (a JACK server that
// quits) closes both devices and the status bar says why; while the system is away the window
// tries at every tick to open the configured ports again, and says when they are back.

#include <optional>
#include <string>

inline constexpr int kPortWatchTickMs = 2000;

struct PortWatchAction {
    bool closeDevices = false;
    bool reopenDevices = false;
    // The status bar's new text; none leaves it as it is.
    std::optional<std::string> status;
};

class CPortWatch {
public:
    // One tick. busy: a window of its own uses the devices now (a transfer, the options), so
    // nothing changes under it; lost: why an open port stopped working, empty while both work.
    PortWatchAction Tick(bool busy, const std::string& lost);
    // After the reopen that a tick asked for: whether each configured port is open (a port
    // that is not configured counts as open).
    PortWatchAction Reopened(bool inputOpen, bool outputOpen);
    bool IsAway() const { return away; }

private:
    bool away = false;
};
