#pragma once

#include <cstdint>
#include <span>
#include <string>

class CMmt8Document;

// Loading resets the document and decodes over it, in turn, every message the dump reader
// accepts, up to the first it refuses (a file this program writes holds one). On failure the
// message names the reason and the document is left empty (or untouched when the file could
// not even be read).
bool LoadSysexFile(CMmt8Document& document, const std::string& path, std::string& message);
bool LoadSysexData(CMmt8Document& document, std::span<const uint8_t> buffer, std::string& message);
// Replaces the file with the document's dump; a failed save leaves the previous file intact.
// A document above the usable capacity is refused: the device would corrupt its memory.
bool SaveSysexFile(const CMmt8Document& document, const std::string& path, std::string& message);
