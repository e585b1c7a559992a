#pragma once

#include "sysex/SysexReader.h"

#include <cstdint>
#include <span>
#include <string>

class CMmt8Document;

// What a load found beside success or failure.
struct DumpLoadReport {
    // The dump's image does not add up: it was refused, or salvaged without leftOut.
    bool damaged = false;
    // Why, as "It is cut short: ..."
    std::string reason;
    // Salvage: the parts and songs left empty, as "parts 03, 12-15; song 00".
    std::string leftOut;
    // A sound load the user should hear of once: the end address it corrects.
    std::string note;
};

inline constexpr const char* kEndAddressNote =
    "The memory's end address was wrong and is corrected when saved\n";

// Loading resets the document and decodes over it, in turn, every message the dump reader
// accepts, up to the first it refuses (a file this program writes holds one). Every dump is
// checked against itself first: a damaged one is refused unless salvage is asked for. On
// failure the message names the file and on its second line the reason; the document is left
// empty (or untouched when the file could not even be read).
bool LoadSysexFile(CMmt8Document& document, const std::string& path, std::string& message,
                   DamagedDump damaged = DamagedDump::Refuse, DumpLoadReport* report = nullptr);
bool LoadSysexData(CMmt8Document& document, std::span<const uint8_t> buffer, std::string& message,
                   DamagedDump damaged = DamagedDump::Refuse, DumpLoadReport* report = nullptr);
// Replaces the file with the document's dump; a failed save leaves the previous file intact.
// A document above the usable capacity is refused: the device would corrupt its memory.
bool SaveSysexFile(const CMmt8Document& document, const std::string& path, std::string& message);
