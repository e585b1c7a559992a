// Any bytes as a received dump: loading must never crash, a loaded document must encode to
// what its size rule says, a refusal names its reason, and what salvage keeps saves as a
// sound dump.

#include "model/ImageCodec.h"
#include "model/Mmt8Document.h"
#include "sysex/SysexFile.h"
#include "sysex/SysexReader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CMmt8Document document;
    const std::span<const uint8_t> bytes(data, size);
    IdentifyDump(bytes);
    std::string message;
    if (LoadSysexData(document, bytes, message)) {
        if (document.EncodeImage().size() != document.GetImageSize())
            std::abort();
    } else if (!message.starts_with("Invalid sysex data\n") ||
               message.size() <= sizeof "Invalid sysex data\n" || message.back() != '\n') {
        std::abort();
    }
    DumpLoadReport report;
    if (LoadSysexData(document, bytes, message, DamagedDump::Salvage, &report) &&
        document.GetImageSize() <= kUsableCapacity) {
        static CMmt8Document again;
        DumpLoadReport reloaded;
        if (!LoadSysexData(again, EncodeDump(document), message, DamagedDump::Refuse, &reloaded) ||
            !reloaded.note.empty())
            std::abort();
    }
    return 0;
}
