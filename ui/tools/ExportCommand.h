#pragma once

struct CSelection;
class CMmt8Document;
class IPrompter;

// The Export command from the tree or a list: asks for a file and writes the selected parts or
// songs to it as a Standard MIDI File. False when nothing was written (a refused selection or a
// failed write has shown its message; a cancelled dialog shows none).
bool RunExportCommand(const CMmt8Document& document, const CSelection& selection,
                      IPrompter& prompter);
