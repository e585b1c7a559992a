/*
 * Recognises a Standard MIDI File by its first four bytes, "MThd". A file that cannot be opened,
 * is shorter or starts differently gets the same message.
 */
#include "ui/tools/MidiFileCheck.h"

#include "streams/DiskFile.h"
#include "streams/Format.h"

#include <cstring>

bool CheckStandardMidiFile(const std::string& path, std::string& message) {
    CDiskFile file;
    std::string reason;
    char id[4] = {};
    uint32_t read = 0;
    if (file.Open(path, reason, CDiskFile::Access::Read, CDiskFile::Creation::OpenExisting) &&
        file.Read(id, sizeof id, reason, &read) && read == sizeof id &&
        std::memcmp(id, "MThd", sizeof id) == 0)
        return true;
    message = Format("Not a Standard MIDI File: %s\n", path.c_str());
    return false;
}
