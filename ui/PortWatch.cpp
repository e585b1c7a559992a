#include "ui/PortWatch.h"

PortWatchAction CPortWatch::Tick(bool busy, const std::string& lost) {
    PortWatchAction action;
    if (busy)
        return action;
    if (away) {
        action.reopenDevices = true;
    } else if (!lost.empty()) {
        // Ports of a stopped system only look open: close them, so that nothing waits on them.
        away = true;
        action.closeDevices = true;
        action.status = lost + ". The MIDI ports open again when it is back.";
    }
    return action;
}

PortWatchAction CPortWatch::Reopened(bool inputOpen, bool outputOpen) {
    PortWatchAction action;
    if (away && inputOpen && outputOpen) {
        away = false;
        action.status = "The MIDI ports are open again.";
    }
    return action;
}
