// Any bytes as a loaded dump, every part and song played: building the performance must never
// crash, and what it gives keeps tick order with each note-off after its own note-on.

#include "model/Mmt8Document.h"
#include "perform/Performance.h"
#include "sysex/SysexFile.h"

#include <cstdlib>

namespace {

void Check(const CPerformance& performance) {
    const auto& m = performance.messages;
    for (size_t i = 0; i < m.size(); ++i) {
        if (m[i].tick >= performance.length || (i > 0 && m[i - 1].tick > m[i].tick) ||
            m[i].noteOnDistance > i || performance.Bytes(i).empty())
            std::abort();
        if (m[i].noteOnDistance != 0 &&
            (performance.Bytes(i - m[i].noteOnDistance)[0] & 0xF0) != 0x90)
            std::abort();
    }
    if (!GetSilencingNoteOffsAt(performance, performance.length).empty())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CMmt8Document document;
    std::string message;
    if (!LoadSysexData(document, std::span(data, size), message))
        return 0;
    for (uint32_t n = 0; n < kPartCount; ++n) {
        Check(PerformPart(document, n, static_cast<uint8_t>(size), static_cast<uint32_t>(size)));
        Check(PerformSong(document, n));
    }
    return 0;
}
