#pragma once

#include <QString>

#include <functional>

class CMainFrame;

// Runs a few window commands one after the other, for the tests and the benchmark that drive
// the program from outside, steps separated by ";":
// - the panes: "node parts|songs|part N|song N", "select 2,5", "focus tree|list";
// - a command by name ("copy", "paste", "delete", "undo", "receive", "send", "newwindow", ...);
// - waiting: "wait" (until no modal window is open), "waitbar" (until the bar offers a dump;
//   prints its text), "waitedit" (until an edit arrives from outside, such as a drop);
// - files and pictures: "saveas PATH", "resize W H", "grab PATH", "grabactive PATH" (the active
//   window), "grabwindows PATH" (the main windows where they stand), "grabquestion PATH" (the
//   save-changes question before a file opens, cancelled), "touch PATH";
// - the tools: "findin FOLDER", "findname TEXT" or "findmusic" (search to the end and print
//   the summary), "openhit ROW", "grabfind PATH", "barreplace" (the bar's Replace this memory),
//   "compare PATH" (as Compare With, without its dialog and report);
// - rows: "drag", "drop ROW|end", "where ROW" (prints the row's point on the screen);
// - the part view: "page notes|events", "playhead SONGTICK PARTTICK";
// - "say TEXT" (prints it), "status" (prints the status bar's message), "clock" (prints the wall
//   clock in nanoseconds) and "quit" (as Exit).
// Returns false, naming the step on standard error, when a step is not understood, or when
// stopped() turns true before a step (an error was shown).
bool RunFrameScript(CMainFrame& frame, const QString& script,
                    const std::function<bool()>& stopped = {});
