#pragma once

// A window as the program makes it, over in-process MIDI ports, with its settings in a scratch
// folder, its questions answered from a script and a clipboard of its own.

#include "midi/MidiInDevice.h"
#include "midi/MidiOutDevice.h"
#include "midi/MidiPort.h"
#include "midi/simulated/SimulatedMmt8Port.h"
#include "midi/virtual/VirtualBackend.h"
#include "model/Mmt8Document.h"
#include "settings/AppSettings.h"
#include "settings/RegistryKey.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/ScriptedPrompter.h"
#include "ui/qt/MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace test {

// The items a menu shows, a separator as "-".
inline std::vector<std::string> MenuTexts(const QMenu* menu) {
    std::vector<std::string> texts;
    for (const QAction* action : menu->actions()) {
        if (action->isVisible())
            texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    }
    return texts;
}

// The menu bar's menus, then the two panes' context menus for each kind of node.
inline std::vector<const QMenu*> AllMenus(CMainFrame& frame) {
    std::vector<const QMenu*> menus;
    for (const QAction* action : frame.menuBar()->actions())
        menus.push_back(action->menu());
    for (NodeKey node : {NodeKey{NodeKind::Parts}, NodeKey{NodeKind::OnePart, 0},
                         NodeKey{NodeKind::Songs}, NodeKey{NodeKind::OneSong, 0}}) {
        frame.SelectNode(node);
        menus.push_back(frame.ContextMenu(Pane::Tree));
        menus.push_back(frame.ContextMenu(Pane::List));
    }
    return menus;
}

class FrameTest : public testing::Test {
protected:
    // A settings file anyone opens lands here.
    TempDir configDir;
    bool configSet = qputenv("ORVANE_CONFIG_DIR", configDir.Path().string().c_str());
    CRegistryKey key{"Tamsel", "Orvane", ""};
    std::shared_ptr<IVirtualBackend> backend = CreateVirtualBackend();
    CMidiPortList inputs{MidiDirection::Input, {backend}};
    CMidiPortList outputs{MidiDirection::Output, {backend}};
    CMidiInDevice midiIn{inputs};
    CMidiOutDevice midiOut{outputs};
    std::unique_ptr<CAppSettings> settings = std::make_unique<CAppSettings>(key);
    ScriptedPrompter prompter;
    MemoryClipboard clipboard;
    std::unique_ptr<CMainFrame> frame;

    void TearDown() override {
        frame.reset();
        settings.reset();
    }

    // Makes the window, shows it (at the size given, else where it was placed) and starts it
    // with the command line's arguments.
    void OpenFrame(std::span<const std::string> arguments = {}, QSize size = {}) {
        frame = std::make_unique<CMainFrame>(
            FrameServices{*settings, key, midiIn, midiOut, prompter, clipboard});
        if (size.isValid())
            frame->resize(size);
        frame->ShowPlaced();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        frame->Start(arguments);
        Idle();
    }
    void Idle() {
        QApplication::processEvents();
        frame->RunIdleUpdate();
    }
    CMmt8Document& Document() { return frame->Session().Document(); }
    // Both of the window's ports are the simulated MMT-8, which listens at once after a load;
    // dumps go out without pauses.
    void UseSimulatedDevice(const std::shared_ptr<CSimulatedMmt8Port>& mmt8) {
        backend->AddPort(mmt8);
        mmt8->Device().SetDeafTime(std::chrono::milliseconds(0));
        settings->midiInDevice = kSimulatedMmt8Name;
        settings->midiOutDevice = kSimulatedMmt8Name;
        settings->midiOutSyxDelay = 0;
        settings->midiOutBufDelay = 0;
    }
};

} // namespace test
