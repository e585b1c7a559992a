#pragma once

#include <string>

struct CSelection;
class CMmt8Document;
class CRegistryKey;
class IPrompter;
class QWidget;

// The Import command from the tree or a list: the selection names the target parts, tracks and
// song; the "MIDI File Import" dialog chooses the file, its tracks and the options (kept in
// key). With path given (a file dropped on the window) the dialog opens with that file. True
// when the document was changed; it is then marked modified and the caller refreshes the views.
// What the import left out (events past the device's time, tracks without a device track) is
// shown afterwards.
bool RunImportCommand(QWidget* parent, CMmt8Document& document, const CSelection& selection,
                      CRegistryKey& key, IPrompter& prompter, const std::string& path = {});
