#include "ui/qt/FrameScript.h"

#include "model/Selection.h"
#include "settings/AppSettings.h"
#include "ui/qt/MainFrame.h"
#include "ui/qt/PartPane.h"
#include "ui/qt/dialogs/TextViewDlg.h"
#include "ui/qt/partview/PartViewEditor.h"
#include "ui/qt/tools/SendCheckDlg.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QPixmap>

#include <chrono>
#include <cstdio>
#include <map>

namespace {

// A transfer of a whole memory at MIDI speed takes about 25 s.
constexpr int kWaitLimitMs = 120000;
constexpr int kSettleMs = 300;

const std::map<QString, Command>& CommandNames() {
    static const std::map<QString, Command> names = {
        {"copy", Command::Copy},           {"paste", Command::Paste},
        {"selectall", Command::SelectAll}, {"insert", Command::InsertStep},
        {"delete", Command::Delete},       {"increment", Command::Increment},
        {"decrement", Command::Decrement}, {"undo", Command::Undo},
        {"redo", Command::Redo},           {"init", Command::FileNew},
        {"save", Command::FileSave},       {"receive", Command::Receive},
        {"send", Command::Send},           {"play", Command::Play},
        {"mute", Command::MuteTrack},      {"solo", Command::SoloTrack},
        {"loop", Command::Loop},
    };
    return names;
}

bool SelectNode(CMainFrame& frame, const QStringList& words) {
    if (words.size() == 2 && words[1] == "parts")
        frame.SelectNode({NodeKind::Parts});
    else if (words.size() == 2 && words[1] == "songs")
        frame.SelectNode({NodeKind::Songs});
    else if (words.size() == 3 && (words[1] == "part" || words[1] == "song"))
        frame.SelectNode(
            NodeKey{words[1] == "part" ? NodeKind::OnePart : NodeKind::OneSong, words[2].toUInt()});
    else
        return false;
    return true;
}

bool RunStep(CMainFrame& frame, const QString& step) {
    const QStringList words = step.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return true;
    const QString& verb = words[0];
    const QString argument = words.size() > 1 ? step.section(QLatin1Char(' '), 1).trimmed() : "";
    if (verb == "node")
        return SelectNode(frame, words);
    if (verb == "focus") {
        frame.FocusPane(argument == "list" ? Pane::List : Pane::Tree);
        return true;
    }
    if (verb == "select") {
        std::vector<uint32_t> rows;
        for (const QString& row : argument.split(QLatin1Char(','), Qt::SkipEmptyParts))
            rows.push_back(row.toUInt());
        frame.FocusPane(Pane::List);
        frame.SelectRows(rows);
        return true;
    }
    if (verb == "saveas")
        return frame.Files().SaveTo(argument.toStdString());
    if (verb == "resize" && words.size() == 3) {
        frame.resize(words[1].toInt(), words[2].toInt());
        return true;
    }
    if (verb == "grab")
        return frame.grab().save(argument);
    if (verb == "compare")
        return frame.CompareWith(argument.toStdString());
    if (verb == "takeother" || verb == "endcompare") {
        frame.Dispatch(verb == "takeother" ? Command::TakeOther : Command::EndCompare);
        return true;
    }
    if (verb == "grabreport") {
        // The comparison's report as Compare With shows it, taken without waiting on the user.
        const CCompareState& compare = frame.Comparison();
        CTextViewDlg report(
            compare.GetReportTitle(), compare.GetReport(),
            ChooseFixedFont(frame.Settings().fixedFontName, frame.Settings().fixedFontSize),
            &frame);
        report.show();
        QApplication::processEvents();
        return report.grab().save(argument);
    }
    if (verb == "caught") {
        QFile file(argument);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = file.readAll();
        frame.OfferDump(std::span(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                  static_cast<size_t>(bytes.size())));
        return true;
    }
    if (verb == "grabsendcheck") {
        // The offer a send leaves, as if the document had just gone out.
        CSendCheckDlg offer(frame.MidiIn(), frame.MidiOut(), frame.Session().Document(),
                            "Sent 31234 bytes\n", frame.Prompter(), &frame);
        offer.show();
        QApplication::processEvents();
        return offer.grab().save(argument);
    }
    if (verb == "touch") {
        QFile file(argument);
        return file.open(QIODevice::WriteOnly);
    }
    if (verb == "say") {
        std::printf("%s\n", qPrintable(argument));
        std::fflush(stdout);
        return true;
    }
    if (verb == "clock") {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        std::printf("%lld\n",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
        std::fflush(stdout);
        return true;
    }
    if (verb == "wait") {
        // Until no window of the program waits on the user or a device.
        QDeadlineTimer deadline(kWaitLimitMs);
        while (QApplication::activeModalWidget() != nullptr && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return QApplication::activeModalWidget() == nullptr;
    }
    if (verb == "waitfor") {
        // Real key presses reach the window meanwhile; the file says they have all been sent,
        // and a little while more lets them all arrive. A closed window ends the wait too.
        QDeadlineTimer deadline(kWaitLimitMs);
        while (!QFile::exists(argument) && frame.isVisible() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QDeadlineTimer settle(kSettleMs);
        while (frame.isVisible() && !settle.hasExpired())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return !deadline.hasExpired();
    }
    if (verb == "memory") {
        std::printf("%s%s\n", frame.IsWarningShown() ? "(warning) " : "",
                    qPrintable(frame.StatusText(0)));
        std::fflush(stdout);
        return true;
    }
    if (verb == "status") {
        std::printf("%s\n", qPrintable(frame.StatusMessage()));
        std::fflush(stdout);
        return true;
    }
    if (verb == "quit") {
        frame.close();
        return true;
    }
    if (verb == "page" && words.size() == 2) {
        frame.PartPane()->Editor()->SetPage(words[1] == "events" ? PartViewPage::Events
                                                                 : PartViewPage::Notes);
        return true;
    }
    if (verb == "playhead" && words.size() == 3) {
        // Where playing would stand, in the song's ticks and the part's, for pictures of it.
        frame.PartPane()->SongStrip()->SetPlayhead(words[1].toULongLong());
        frame.PartPane()->Editor()->SetPlayhead(words[2].toUInt());
        return true;
    }
    const auto found = CommandNames().find(verb);
    if (found == CommandNames().end())
        return false;
    frame.Dispatch(found->second);
    return true;
}

} // namespace

bool RunFrameScript(CMainFrame& frame, const QString& script,
                    const std::function<bool()>& stopped) {
    for (const QString& step : script.split(QLatin1Char(';'))) {
        // A window closed by a key of the test ends the script.
        if (!frame.isVisible())
            return true;
        QApplication::processEvents();
        frame.RunIdleUpdate();
        if (stopped && stopped()) {
            std::fprintf(stderr, "orvane: script stopped by the error before: %s\n",
                         qPrintable(step.trimmed()));
            return false;
        }
        if (!RunStep(frame, step.trimmed())) {
            std::fprintf(stderr, "orvane: script step failed: %s\n", qPrintable(step.trimmed()));
            return false;
        }
    }
    return true;
}
