/*
 * Loads dumps from a file or from memory into a document, and saves a document as a dump. Both
 * loaders pass their bytes to LoadDump, which runs the dump reader, fills in the optional report
 * and picks the reason for a refusal; the loaders only wrap that reason in their own message.
 * Saving checks the size, encodes the whole dump in memory and then replaces the file.
 */
#include "sysex/SysexFile.h"

#include "model/ImageCodec.h"
#include "model/Mmt8Document.h"
#include "streams/DiskFile.h"
#include "streams/Format.h"
#include "sysex/SysexReader.h"

namespace {

// On failure reason is the line that says why.
bool LoadDump(CMmt8Document& document, std::span<const uint8_t> bytes, DamagedDump damaged,
              DumpLoadReport* report, std::string& reason) {
    document.Reset();
    CMmt8DumpReader reader(bytes, document, damaged);
    // Walk's count alone isn't enough: if a sound message is followed by a damaged one, Walk
    // returns the first one's length, yet FoundDamage still fails the load under Refuse. Salvage
    // too needs at least one accepted message.
    const bool loaded = reader.IsValid() && reader.Walk() != 0 &&
                        (!reader.FoundDamage() || damaged == DamagedDump::Salvage);
    const DumpCheck& check = reader.GetCheck();
    // Filled in for a refused dump as well, but leftOut and note then stay empty, as they describe
    // a loaded document.
    if (report != nullptr) {
        report->damaged = reader.FoundDamage();
        report->reason = reader.FoundDamage() ? GetDamageText(check) : "";
        report->leftOut = loaded && reader.FoundDamage() ? DescribeDamaged(check.image) : "";
        report->note = loaded && check.image.verdict == ImageCheck::Verdict::EndAddressWrong
                           ? kEndAddressNote
                           : "";
    }
    if (!loaded) {
        reason = reader.FoundDamage() ? GetDamageText(check) : GetRefusalText(bytes);
        return false;
    }
    return true;
}

} // namespace

bool LoadSysexFile(CMmt8Document& document, const std::string& path, std::string& message,
                   DamagedDump damaged, DumpLoadReport* report) {
    // Bytes() is a view into this mapping, so file must stay open until LoadDump returns.
    CMappedFile file;
    std::string fileMessage;
    // An empty file fails here too, since CMappedFile refuses it. Neither document nor report has
    // been touched yet.
    if (!file.Open(path, fileMessage)) {
        // The program's own line, then the system's reason on a line of its own.
        message = Format("Can't open file: %s\n%s\n", path.c_str(), file.GetErrorText().c_str());
        return false;
    }
    std::string reason;
    if (!LoadDump(document, file.Bytes(), damaged, report, reason)) {
        message = Format("Invalid sysex file: %s\n%s\n", path.c_str(), reason.c_str());
        return false;
    }
    return true;
}

bool LoadSysexData(CMmt8Document& document, std::span<const uint8_t> buffer, std::string& message,
                   DamagedDump damaged, DumpLoadReport* report) {
    std::string reason;
    if (!LoadDump(document, buffer, damaged, report, reason)) {
        message = Format("Invalid sysex data\n%s\n", reason.c_str());
        return false;
    }
    return true;
}

bool SaveSysexFile(const CMmt8Document& document, const std::string& path, std::string& message) {
    bool exceeds = false;
    const std::string memoryText = GetMemoryText(document.GetImageSize(), &exceeds);
    // Tested before anything is written, so a refusal leaves the file at path alone.
    if (exceeds) {
        message = memoryText + "\n";
        return false;
    }
    const std::vector<uint8_t> dump = EncodeDump(document);
    return SaveFileAtomically(path, dump, message);
}
