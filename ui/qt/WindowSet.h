#pragma once

#include "ui/qt/MainFrame.h"
#include "ui/qt/WindowOpener.h"

#include <QObject>

#include <memory>
#include <vector>

// The program's main windows, each with its own document, all on the same settings, MIDI
// devices, prompter and clipboard. The program ends when the last one closes.
class CWindowSet : public QObject, public IWindowOpener {
    Q_OBJECT
public:
    explicit CWindowSet(const FrameServices& aServices);
    ~CWindowSet() override;

    // The first window, placed where the last one was left; the caller shows and starts it.
    CMainFrame& CreateFirst();
    // The windows still open, oldest first.
    std::vector<CMainFrame*> GetOpenWindows() const;

    CMainFrame* OpenWindow(CMainFrame& from) override;
    CMainFrame* OpenWindow(CMainFrame& from, WindowDocument document) override;
    bool IsDeviceWindow(const CMainFrame& frame) const override;
    bool IsLastWindow(const CMainFrame& frame) const override;
    bool IsOtherSounding(const CMainFrame& frame) const override;
    void ReleaseOutputs() override;
    void CloseAll() override;

private:
    struct Window {
        std::unique_ptr<CMainFrame> frame;
        bool open = true;
    };
    CMainFrame& Create();
    void OnClosed(CMainFrame* frame);

    FrameServices services;
    std::vector<Window> windows;
};
