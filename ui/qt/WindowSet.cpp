#include "ui/qt/WindowSet.h"

#include "ui/FrameRules.h"
#include "ui/qt/TransportControl.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>

CWindowSet::CWindowSet(const FrameServices& aServices) : services(aServices) {}

CWindowSet::~CWindowSet() {
    // Newest first: each frame's shutdown sees the windows still there, and the devices close
    // with the last.
    while (!windows.empty())
        windows.pop_back();
}

CMainFrame& CWindowSet::Create() {
    windows.push_back({std::make_unique<CMainFrame>(services), true});
    CMainFrame* frame = windows.back().frame.get();
    frame->SetWindowOpener(this);
    connect(frame, &CMainFrame::Closed, this, [this, frame] { OnClosed(frame); });
    return *frame;
}

CMainFrame& CWindowSet::CreateFirst() {
    return Create();
}

std::vector<CMainFrame*> CWindowSet::GetOpenWindows() const {
    std::vector<CMainFrame*> open;
    for (const Window& window : windows) {
        if (window.open)
            open.push_back(window.frame.get());
    }
    return open;
}

namespace {

// A new window stands below and right of the one it came from, by a title bar's height, and
// starts again at the top left of the screen where it would leave it.
QRect Cascade(const QWidget& from) {
    const QRect origin = from.isMaximized() && from.normalGeometry().isValid()
                             ? from.normalGeometry()
                             : from.geometry();
    const int step = std::max(24, from.geometry().top() - from.frameGeometry().top());
    QRect next = origin.translated(step, step);
    if (const QScreen* screen = from.screen()) {
        const QRect work = screen->availableGeometry();
        if (!work.contains(next))
            next.moveTopLeft(work.topLeft() + QPoint(step, step));
        next = next.intersected(work);
    }
    return next;
}

} // namespace

CMainFrame* CWindowSet::OpenWindow(CMainFrame& from) {
    CMainFrame& frame = Create();
    frame.setGeometry(Cascade(from));
    frame.ShowPlaced();
    frame.activateWindow();
    frame.raise();
    frame.StartSharing();
    return &frame;
}

CMainFrame* CWindowSet::OpenWindow(CMainFrame& from, WindowDocument document) {
    CMainFrame* frame = OpenWindow(from);
    frame->ShowDocument(std::move(document));
    return frame;
}

bool CWindowSet::IsDeviceWindow(const CMainFrame& frame) const {
    const std::vector<CMainFrame*> open = GetOpenWindows();
    return !open.empty() && open.front() == &frame;
}

bool CWindowSet::IsLastWindow(const CMainFrame& frame) const {
    const std::vector<CMainFrame*> open = GetOpenWindows();
    return std::all_of(open.begin(), open.end(),
                       [&](const CMainFrame* each) { return each == &frame; });
}

bool CWindowSet::IsOtherSounding(const CMainFrame& frame) const {
    const std::vector<CMainFrame*> open = GetOpenWindows();
    return std::any_of(open.begin(), open.end(), [&](const CMainFrame* each) {
        return each != &frame && each->Transport().IsSounding();
    });
}

void CWindowSet::ReleaseOutputs() {
    for (CMainFrame* frame : GetOpenWindows())
        frame->Transport().Release();
}

void CWindowSet::CloseAll() {
    const std::vector<CMainFrame*> open = GetOpenWindows();
    // Every modified window is asked first, each shown in front; a Cancel keeps them all.
    for (CMainFrame* frame : open) {
        if (!frame->Session().IsModified())
            continue;
        frame->raise();
        frame->activateWindow();
        if (!frame->Files().QuerySaveChanges()) {
            for (CMainFrame* each : open)
                each->RunIdleUpdate();
            return;
        }
    }
    // The device window closes last, and the devices with it.
    for (auto each = open.rbegin(); each != open.rend(); ++each) {
        if (!(*each)->CloseAnswered())
            return;
    }
}

void CWindowSet::OnClosed(CMainFrame* frame) {
    auto found = std::find_if(windows.begin(), windows.end(),
                              [&](const Window& window) { return window.frame.get() == frame; });
    if (found == windows.end())
        return;
    found->open = false;
    // The first window stays until the end: the program's script holds it. The others go once
    // their close event is over.
    if (found == windows.begin())
        return;
    QTimer::singleShot(0, this, [this, frame] {
        auto closed = std::find_if(windows.begin(), windows.end(), [&](const Window& window) {
            return window.frame.get() == frame;
        });
        if (closed != windows.end() && !closed->open)
            windows.erase(closed);
    });
}
