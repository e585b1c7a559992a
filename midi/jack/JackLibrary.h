#pragma once

#include <string>

// libjack, opened on first use. Its messages never reach the terminal: from the moment it is
// loaded they go to the backend, which shows what the user can act on in its own failures.
bool LoadJackLibrary(std::string& reason);
// The library's last error message, cleared by the call; empty when there was none.
std::string TakeJackLibraryMessage();
