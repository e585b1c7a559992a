// The window program: the settings, the MIDI devices and the main windows.

#include "midi/MidiInDevice.h"
#include "midi/MidiOutDevice.h"
#include "midi/SystemPorts.h"
#include "settings/AppSettings.h"
#include "ui/qt/dialogs/Icons.h"
#ifdef ORVANE_TEST_HOOKS
#include "ui/qt/FrameScript.h"
#endif
#include "ui/qt/MainFrame.h"
#include "ui/qt/QtClipboard.h"
#include "ui/qt/QtPrompter.h"
#include "ui/qt/WindowSet.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// --help and --version answer without a display, before the window system is reached.
void AnswerInformationOptions(int argc, char* argv[]) {
    QCoreApplication core(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Librarian and editor for the Alesis MMT-8 sequencer's memory."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("SysEx files to open."),
                                 QStringLiteral("[FILE.syx...]"));
    // Other options are passed over, as the file list leaves out anything beginning with "-".
    parser.parse(QCoreApplication::arguments());
    if (parser.isSet(help))
        parser.showHelp(0);
    if (parser.isSet(version)) {
        std::printf("orvane %s\n", ORVANE_VERSION);
        std::exit(0);
    }
}

} // namespace

int main(int argc, char* argv[]) {
    AnswerInformationOptions(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvane"));
    QApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION));
    QApplication::setWindowIcon(OwnIcon("orvane"));

    std::vector<std::string> arguments;
    const QStringList all = QApplication::arguments();
    for (qsizetype i = 1; i < all.size(); ++i)
        arguments.push_back(all[i].toStdString());

    CRegistryKey key("Tamsel", "Orvane");
    CAppSettings settings(key);
    CMidiSystem midi;
    CMidiInDevice midiIn(midi.Inputs());
    CMidiOutDevice midiOut(midi.Outputs());
    CQtClipboard clipboard;
    CQtPrompter prompter(settings);
    CWindowSet windows(FrameServices{settings, key, midiIn, midiOut, prompter, clipboard});
    CMainFrame& frame = windows.CreateFirst();
    prompter.SetOwner(&frame);
    frame.ShowPlaced();
    frame.Start(arguments);

    int failed = 0;
#ifdef ORVANE_TEST_HOOKS
    // Tests and the benchmark drive the window through a script once it is shown.
    const QString script = qEnvironmentVariable("ORVANE_SCRIPT");
    bool errorShown = false;
    if (!script.isEmpty()) {
        // An error ends the script with the error on standard error, where a box would wait.
        prompter.SendErrorsTo([&](const std::string& text) {
            std::fprintf(stderr, "%s%s", text.c_str(), text.ends_with('\n') ? "" : "\n");
            errorShown = true;
        });
        QTimer::singleShot(0, &frame, [&] {
            if (!RunFrameScript(frame, script, [&] { return errorShown; })) {
                failed = 1;
                QApplication::exit(1);
            }
        });
    }
#endif
    const int code = QApplication::exec();
    return failed != 0 ? failed : code;
}
