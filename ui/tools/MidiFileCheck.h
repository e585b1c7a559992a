#pragma once

#include <string>

// False with the text for a file that is not a Standard MIDI File; the reader itself passes
// over a missing header quietly.
bool CheckStandardMidiFile(const std::string& path, std::string& message);

// The file dialog's choices for Standard MIDI Files to read.
inline constexpr const char* kMidiFilesFilter = "MIDI Files (*.mid *.midi)";
inline constexpr const char* kAllFilesFilter = "All Files (*)";
