#pragma once

#include <QString>

#include <functional>

class CMainFrame;

// Runs a few window commands one after the other, for the tests and the benchmark that drive
// the program from outside: "node parts|songs|part N|song N", "select 2,5", "focus tree|list",
// a command name ("copy", "paste", "delete", "undo", "receive", "send", "newwindow", ...),
// "wait" (until no modal window is open), "saveas PATH", "resize W H", "grab PATH",
// "grabactive PATH" (the active window), "grabwindows PATH" (the main windows where they
// stand), "grabquestion PATH" (the save-changes question before a file opens, cancelled),
// "touch PATH", "say TEXT" (prints it), "status" (prints the status bar's message), "clock"
// (prints the wall clock in nanoseconds) and "quit" (as Exit), separated by ";"; besides, Find
// in Backups' "findin FOLDER", "findname TEXT" or "findmusic" (search to the end and print the
// summary), "openhit ROW" and "grabfind PATH", and "waitbar" (until the bar offers a dump;
// prints its text) and "barreplace" (its Replace this memory). Returns false, naming the step
// on standard error, when a step is not understood, or when stopped() turns true before a step
// (an error was shown).
bool RunFrameScript(CMainFrame& frame, const QString& script,
                    const std::function<bool()>& stopped = {});
