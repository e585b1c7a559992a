/*
 * Drives a main window from a text script, one step after another, so that a test can work the
 * program and read its answers from standard output or from saved pictures. RunFrameScript cuts
 * the script at semicolons, lets pending events and the idle update run, and hands each step to
 * RunStep. That takes the first word as the verb and either acts on the window directly, passes
 * the step to a helper, or looks the verb up as a plain command. A step returning false ends the
 * script. Steps that wait keep the event loop turning, so transfers, searches and outside input go
 * on meanwhile.
 */
#include "ui/qt/FrameScript.h"

#include "model/Selection.h"
#include "settings/AppSettings.h"
#include "ui/qt/DumpBar.h"
#include "ui/qt/MainFrame.h"
#include "ui/qt/PaneViews.h"
#include "ui/qt/PartPane.h"
#include "ui/qt/dialogs/TextViewDlg.h"
#include "ui/qt/partview/PartViewEditor.h"
#include "ui/qt/tools/BackupFindDlg.h"
#include "ui/qt/tools/SendCheckDlg.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

namespace {

// A transfer of a whole memory at MIDI speed takes about 25 s.
constexpr int kWaitLimitMs = 120000;
// Grace time for what is still on its way, such as queued key presses or a box about to open.
constexpr int kSettleMs = 300;

// Verbs that need nothing but a dispatch. RunStep looks here last, so a verb it handles itself
// would hide an entry of the same name.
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
        {"loop", Command::Loop},           {"newwindow", Command::NewWindow},
    };
    return names;
}

// Takes "node parts", "node songs", "node part N" or "node song N", so "node part 3" selects
// OnePart with number 3. The number is passed on as written; text that is no number becomes 0.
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

// Find in Backups: the steps that fill it, run it to its end and open a hit.
bool RunFindStep(CMainFrame& frame, const QString& verb, const QString& argument) {
    // Must come before the other find steps, since it opens the dialog they work on; without it
    // they fail at the null test below.
    if (verb == "findin") {
        frame.OpenFindInBackups();
        frame.FindInBackups()->FolderField()->setText(argument);
        return true;
    }
    CBackupFindDlg* find = frame.FindInBackups();
    if (find == nullptr)
        return false;
    if (verb == "findname" || verb == "findmusic") {
        if (verb == "findname")
            find->NameField()->setText(argument);
        else
            find->MusicChoice()->setChecked(true);
        find->Find();
        // Find() may return before the search is over, so events are processed until it ends or
        // the limit of 120000 ms, two minutes, has passed. The summary is printed in both cases;
        // only the result tells them apart.
        QDeadlineTimer deadline(kWaitLimitMs);
        while (find->IsSearching() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        std::printf("%s\n", qPrintable(find->GetSummary()));
        // Output to a pipe is buffered, so without the flush a reader waiting for this line would
        // not see it until much later.
        std::fflush(stdout);
        return !find->IsSearching();
    }
    if (verb == "openhit") {
        // The hit is counted from 0 in the list's present order; a number past the end gives null
        // and fails the step.
        QTreeWidgetItem* item = find->HitList()->topLevelItem(argument.toInt());
        if (item == nullptr)
            return false;
        find->HitList()->setCurrentItem(item);
        find->OpenHit();
        return true;
    }
    if (verb == "grabfind") {
        QApplication::processEvents();
        return find->grab().save(argument);
    }
    return false;
}

// "drag" takes the selected rows as a drag does; "drop ROW" (or "drop end", below the last
// row) lets them go on the list, and the drag ends.
bool DragRows(CMainFrame& frame, const QString& verb, const QString& argument) {
    // Static, because a drag spans two steps: "drag" fills it and a later "drop" uses it up. It
    // owns the data that BeginRowDrag returns.
    static std::unique_ptr<QMimeData> dragged;
    if (verb == "drag") {
        dragged.reset(frame.BeginRowDrag());
        return dragged != nullptr;
    }
    if (!dragged)
        return false;
    // Left empty for "drop end", which stands for the space below the last row; "drop 4" sets it
    // to 4.
    std::optional<uint32_t> row;
    if (argument != "end")
        row = argument.toUInt();
    const bool dropped = frame.DropOnList(*dragged, row, true) != DropAction::Refuse;
    // The drag ends even when the list refused the drop, and the data is freed only afterwards, so
    // the next "drop" needs a new "drag".
    frame.EndRowDrag();
    dragged.reset();
    return dropped;
}

// Returns whether the step was understood and, where the action reports a result, whether it
// succeeded. An empty step, as after a trailing semicolon, counts as done.
bool RunStep(CMainFrame& frame, const QString& step) {
    const QStringList words = step.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return true;
    const QString& verb = words[0];
    // Everything after the first space, not just the second word, so that names with spaces
    // survive: "saveas my song" has three words but the argument "my song". A semicolon cannot be
    // part of an argument, because the script is split there first.
    const QString argument = words.size() > 1 ? step.section(QLatin1Char(' '), 1).trimmed() : "";
    if (verb == "node")
        return SelectNode(frame, words);
    if (verb == "focus") {
        frame.FocusPane(argument == "list" ? Pane::List : Pane::Tree);
        return true;
    }
    if (verb == "select") {
        std::vector<uint32_t> rows;
        // "select 0,2,5" gives the rows 0, 2 and 5; an empty argument gives an empty list.
        for (const QString& row : argument.split(QLatin1Char(','), Qt::SkipEmptyParts))
            rows.push_back(row.toUInt());
        frame.FocusPane(Pane::List);
        frame.SelectRows(rows);
        return true;
    }
    if (verb == "saveas")
        return frame.Files().SaveTo(argument.toStdString());
    // With the wrong number of words the step falls through to the command table, which lacks this
    // verb, and so fails. "page" and "playhead" work the same way.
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
        // show() returns at once where exec() would wait for the user; the events processed next
        // let the dialog settle before its picture is taken.
        report.show();
        QApplication::processEvents();
        return report.grab().save(argument);
    }
    if (verb == "caught") {
        QFile file(argument);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = file.readAll();
        // Takes the same way in as a dump the device sent unasked. The span points into the byte
        // array, which lives only until the end of this step.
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
    if (verb == "grabwindows") {
        // The main windows where they stand, the active one on top, each under a title bar
        // as the desktop would draw it.
        constexpr int kTitleHeight = 24;
        QRect all;
        QList<QWidget*> shown;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (qobject_cast<CMainFrame*>(window) != nullptr && window->isVisible()) {
                shown << window;
                // Uniting with a null rectangle gives the other one, so the first window sets the
                // area and later ones extend it. The top is moved up to leave room for the drawn
                // title bar.
                all |= window->geometry().adjusted(0, -kTitleHeight, 0, 0);
            }
        }
        // Inactive windows go to the front of the list in their former order and the active one to
        // the end, so it is painted last and covers the others.
        std::stable_partition(shown.begin(), shown.end(), [](const QWidget* window) {
            return window != QApplication::activeWindow();
        });
        // The area is in logical pixels. At a ratio of 2, an area of 800 by 600 needs a pixmap of
        // 1600 by 1200, and setting the ratio lets the painter go on in logical coordinates.
        QPixmap picture(all.size() * frame.devicePixelRatioF());
        picture.setDevicePixelRatio(frame.devicePixelRatioF());
        picture.fill(Qt::darkGray);
        QPainter painter(&picture);
        for (QWidget* window : shown) {
            // Moves screen positions into the picture. A lone window at (100, 80) makes the area
            // start at (100, 56), so it is drawn at (0, 24) with its bar at y = 0.
            const QPoint at = window->geometry().topLeft() - all.topLeft();
            const QRect bar(at.x(), at.y() - kTitleHeight, window->width(), kTitleHeight);
            const bool active = window == QApplication::activeWindow();
            painter.fillRect(bar, active ? QColor(60, 90, 140) : QColor(150, 150, 150));
            painter.setPen(Qt::white);
            painter.drawText(bar, Qt::AlignCenter, window->windowTitle());
            painter.drawPixmap(at, window->grab());
        }
        // The painter must let go of the pixmap before it is saved.
        painter.end();
        return !shown.isEmpty() && picture.save(argument);
    }
    if (verb == "grabactive") {
        QWidget* active = QApplication::activeWindow();
        return active != nullptr && active->grab().save(argument);
    }
    if (verb == "grabquestion") {
        // The save-changes question before a file replaces the memory, taken and cancelled.
        bool saved = false;
        QTimer::singleShot(kSettleMs, &frame, [&] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                saved = box->grab().save(argument);
                box->close();
            }
        });
        frame.Files().QuerySaveChangesForFile();
        return saved;
    }
    if (verb == "touch") {
        QFile file(argument);
        // Opening for writing creates the file, or empties one that exists.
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
        // Looks again instead of asking the deadline, so a window that closed at the last moment
        // still counts as success.
        return QApplication::activeModalWidget() == nullptr;
    }
    if (verb == "waitfor") {
        // Real key presses reach the window meanwhile; the file says they have all been sent,
        // and a little while more lets them all arrive. A closed window ends the wait too.
        QDeadlineTimer deadline(kWaitLimitMs);
        while (!QFile::exists(argument) && frame.isVisible() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // A fresh deadline, counted from the moment the first wait ended.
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
    // Once the window is closed, the visibility test in RunFrameScript ends the script as a
    // success, even if steps remain.
    if (verb == "quit") {
        // Every window, as Exit closes them.
        frame.Dispatch(Command::Exit);
        return true;
    }
    if (verb.startsWith("find") || verb == "openhit" || verb == "grabfind")
        return RunFindStep(frame, verb, argument);
    if (verb == "waitbar") {
        // Until the bar offers a dump the device sent unasked; prints the bar's text.
        QDeadlineTimer deadline(kWaitLimitMs);
        // Also ends when the window closes, so the step cannot hang on a window that is gone. The
        // text is printed whether or not the bar came up.
        while (!frame.IsDumpBarShown() && frame.isVisible() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        std::printf("%s\n", qPrintable(frame.DumpBar()->GetText()));
        std::fflush(stdout);
        return frame.IsDumpBarShown();
    }
    if (verb == "compare")
        return frame.CompareWith(argument.toStdString());
    if (verb == "barreplace") {
        // CDumpBar::Offer hides this button for a dump that cannot replace the memory. click()
        // works on hidden buttons too, so the test is what makes the step fail then.
        if (!frame.IsDumpBarShown() || !frame.DumpBar()->ReplaceButton()->isVisible())
            return false;
        frame.DumpBar()->ReplaceButton()->click();
        return true;
    }
    if (verb == "drag" || verb == "drop")
        return DragRows(frame, verb, argument);
    if (verb == "waitedit") {
        // Until an edit arrives from outside the script, such as a drop.
        QDeadlineTimer deadline(kWaitLimitMs);
        // Any edit that can be undone ends the wait, so with an earlier one still in the history
        // the step returns at once.
        while (!frame.Session().CanUndo() && frame.isVisible() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return frame.Session().CanUndo();
    }
    if (verb == "where") {
        // The middle of the list's row on the screen, for a pointer the test moves there.
        const QRect row =
            frame.List()->visualRect(frame.List()->model()->index(argument.toInt(), 0));
        // visualRect() counts from the viewport, not from the list widget with its frame and
        // header, so the viewport must do the mapping.
        const QPoint at = frame.List()->viewport()->mapToGlobal(row.center());
        std::printf("%d %d\n", at.x(), at.y());
        std::fflush(stdout);
        return row.isValid();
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
    // The step counts as done once the command is dispatched, whatever came of it; an error it
    // raises is left to the stopped test before the next step.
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
        // Lets the effects of the last step arrive and brings the window's state up to date before
        // the next step relies on it.
        QApplication::processEvents();
        frame.RunIdleUpdate();
        // Asked before each step, so it tells of an error left by earlier ones; the step named in
        // the message is the one that was not run. The callback may be empty.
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
