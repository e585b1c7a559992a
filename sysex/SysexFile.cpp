/*
 * Connects the dump reader and encoder with files and memory buffers. Both loading routes meet in
 * LoadDump, which empties the document before looking at the bytes; saving checks the size,
 * encodes the whole dump in memory and only then touches the file.
 */
#include "sysex/SysexFile.h"

#include "model/ImageCodec.h"
#include "model/Mmt8Document.h"
#include "streams/DiskFile.h"
#include "streams/Format.h"
#include "sysex/SysexReader.h"

namespace {

bool LoadDump(CMmt8Document& document, std::span<const uint8_t> bytes) {
    document.Reset();
    CMmt8DumpReader reader(bytes, document);
    // Walk returns the bytes consumed, so 0 means that not even the first message was accepted.
    return reader.IsValid() && reader.Walk() != 0;
}

} // namespace

bool LoadSysexFile(CMmt8Document& document, const std::string& path, std::string& message) {
    CMappedFile file;
    std::string fileMessage;
    if (!file.Open(path, fileMessage)) {
        // The program's own line, then the system's reason on a line of its own.
        message = Format("Can't open file: %s\n%s\n", path.c_str(), file.GetErrorText().c_str());
        return false;
    }
    // The mapping belongs to file, which stays in scope until decoding is done.
    if (!LoadDump(document, file.Bytes())) {
        message = Format("Invalid sysex file: %s\n", path.c_str());
        return false;
    }
    return true;
}

bool LoadSysexData(CMmt8Document& document, std::span<const uint8_t> buffer, std::string& message) {
    if (!LoadDump(document, buffer)) {
        message = "Invalid sysex data\n";
        return false;
    }
    return true;
}

bool SaveSysexFile(const CMmt8Document& document, const std::string& path, std::string& message) {
    bool exceeds = false;
    // One call yields both the text and the verdict; the text becomes the message only when the
    // limit is exceeded.
    const std::string memoryText = GetMemoryText(document.GetImageSize(), &exceeds);
    if (exceeds) {
        message = memoryText + "\n";
        return false;
    }
    const std::vector<uint8_t> dump = EncodeDump(document);
    return SaveFileAtomically(path, dump, message);
}
