/*
 * Turns the bytes of an unrequested device dump into what a one-line bar can offer: the raw bytes,
 * a sentence about them and, when they load, the document. CatchDump reports a failed load through
 * damaged and text, with a blank document beside them.
 */
#include "ui/DumpCatch.h"

#include "streams/Format.h"
#include "sysex/SysexFile.h"

#include <algorithm>

CaughtDump CatchDump(std::span<const uint8_t> bytes) {
    CaughtDump caught;
    caught.bytes.assign(bytes.begin(), bytes.end());
    const auto size = static_cast<uint32_t>(bytes.size());
    std::string reason;
    if (!LoadSysexData(caught.document, bytes, reason)) {
        caught.damaged = true;
        caught.document = CMmt8Document{};
        // Trailing line ends go first, or the loop below would leave ". " at the end: "a\nb\n"
        // becomes "a. b".
        while (!reason.empty() && reason.back() == '\n')
            reason.pop_back();
        // The bar has one line: the loader's lines become sentences.
        for (size_t at = reason.find('\n'); at != std::string::npos; at = reason.find('\n', at))
            reason.replace(at, 1, ". ");
        caught.text = Format("The device sent a dump of %u bytes that cannot be used: %s", size,
                             reason.c_str());
        return caught;
    }
    const auto parts = static_cast<uint32_t>(
        std::count_if(caught.document.parts.begin(), caught.document.parts.end(),
                      [](const CMmt8Part& part) { return !part.IsEmpty(); }));
    caught.text = Format("The device sent its memory (%u bytes, %u %s):", size, parts,
                         parts == 1 ? "part" : "parts");
    return caught;
}

std::string GetCaughtFileName(const std::string& stamp) {
    return "mmt8-" + stamp + ".syx";
}
