#pragma once

// The file dialogs' choices for Standard MIDI Files.
inline constexpr const char* kMidiFilesFilter = "MIDI Files (*.mid *.midi)";
inline constexpr const char* kAllFilesFilter = "All Files (*)";
