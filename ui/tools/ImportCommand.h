#pragma once

#include <string>

struct CMidiSelection;
class CMmt8Document;
class CRegistryKey;
class IPrompter;
class QWidget;

// The Import command from the tree or a list: the selection names the target parts, tracks and
// song; the "MIDI File Import" dialog chooses the file, its tracks and the options (kept in
// key). With path given (a file dropped on the window) the dialog opens with that file. True
// when the document was changed; it is then marked modified and the caller refreshes the views.
bool RunImportCommand(QWidget* parent, CMmt8Document& document, const CMidiSelection& selection,
                      CRegistryKey& key, IPrompter& prompter, const std::string& path = {});
