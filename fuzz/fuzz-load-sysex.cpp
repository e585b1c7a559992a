// Any bytes as a received dump: loading must never crash, and a loaded document must encode
// to what its size rule says.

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
    } else if (message != "Invalid sysex data\n") {
        std::abort();
    }
    return 0;
}
