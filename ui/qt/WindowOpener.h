#pragma once

#include "model/Mmt8Document.h"

#include <string>

class CMainFrame;

// A memory a new window opens with: its file path and title (empty for none), and whether it
// counts as modified.
struct WindowDocument {
    CMmt8Document document;
    std::string path;
    std::string title;
    bool modified = false;
};

// The program's windows as a frame sees them: it opens new ones, and says which one uses the
// MIDI devices that all of them share.
class IWindowOpener {
public:
    virtual ~IWindowOpener() = default;

    // Opens another window beside the frame, with an empty memory or with that one.
    virtual CMainFrame* OpenWindow(CMainFrame& from) = 0;
    virtual CMainFrame* OpenWindow(CMainFrame& from, WindowDocument document) = 0;
    // The window that watches the ports and catches the dumps the device sends unasked: the
    // one the user worked in last.
    virtual bool IsDeviceWindow(const CMainFrame& frame) const = 0;
    // No other window is open: the devices close with this one.
    virtual bool IsLastWindow(const CMainFrame& frame) const = 0;
    // Another window plays on the shared output.
    virtual bool IsOtherSounding(const CMainFrame& frame) const = 0;
    // Every window stops playing and lets go of the output, before the devices close.
    virtual void ReleaseOutputs() = 0;
    // Asks every modified window in turn, then closes them all; none closes on a Cancel.
    virtual void CloseAll() = 0;
};
