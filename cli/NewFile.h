#pragma once

#include <cstdint>
#include <ctime>
#include <span>
#include <string>

// Saves the bytes as a new file, never over another: folder/NAME.syx, or NAME-2.syx, NAME-3.syx
// ... when that exists. The file appears whole or not at all. path is the file it became.
bool SaveNewFile(const std::string& folder, const std::string& name, std::span<const uint8_t> bytes,
                 std::string& path, std::string& message);

// "mmt8-20261218-221500": the name of a dump received at that local time.
std::string DumpName(std::time_t when);
