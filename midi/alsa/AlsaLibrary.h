#pragma once

#include <string>

// libasound, opened on first use.
bool LoadAlsaLibrary(std::string& reason);
