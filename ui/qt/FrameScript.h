#pragma once

#include <QString>

#include <functional>

class CMainFrame;

// Runs a few window commands one after the other, for the tests and the benchmark that drive
// the program from outside: "node parts|songs|part N|song N", "select 2,5", "focus tree|list",
// a command name ("copy", "paste", "delete", "undo", "receive", "send", ...), "wait" (until no
// modal window is open), "saveas PATH", "resize W H", "grab PATH", "touch PATH", "say TEXT"
// (prints it), "status" (prints the status bar's message), "clock" (prints the wall clock in
// nanoseconds), "page notes|events" (the part view's page), "playhead SONGTICK PARTTICK" (the
// song strip's and the part view's playheads) and "quit", separated by ";". Returns false, naming
// the step on standard error, when a step is not understood, or when stopped() turns true before a
// step (an error was shown).
bool RunFrameScript(CMainFrame& frame, const QString& script,
                    const std::function<bool()>& stopped = {});
