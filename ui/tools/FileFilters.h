#pragma once

// The file dialogs' choices for Standard MIDI Files: to open, and to save.
inline constexpr const char* kMidiFilesFilter = "MIDI Files (*.mid *.midi *.rmi)";
inline constexpr const char* kMidiSaveFilter = "MIDI Files (*.mid)";
