// Writes a dump that fills the device's memory nearly to capacity, for the end-to-end tests;
// with --size N, one whose image is exactly N bytes, saved even above the capacity.

#include "model/ImageCodec.h"
#include "model/Mmt8Document.h"
#include "streams/DiskFile.h"
#include "sysex/SysexFile.h"
#include "tests/support/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <random>

int main(int argc, char** argv) {
    const bool sized = argc == 4 && std::string(argv[2]) == "--size";
    if (argc != 2 && !sized) {
        std::fprintf(stderr, "Usage: %s OUT.syx [--size N]\n", argv[0]);
        return 2;
    }
    CMmt8Document document;
    std::string message;
    bool saved = false;
    if (sized) {
        document = test::DocumentOfSize(static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)));
        saved = SaveFileAtomically(argv[1], EncodeDump(document), message);
    } else {
        std::mt19937 random(2024);
        for (CMmt8Part& part : document.parts) {
            const CMmt8Part previous = part;
            part = test::RandomPart(random, 120);
            if (document.GetImageSize() > kUsableCapacity - 200)
                part = previous;
        }
        saved = SaveSysexFile(document, argv[1], message);
    }
    if (!saved) {
        std::fputs(message.c_str(), stderr);
        return 1;
    }
    std::printf("%u\n", document.GetImageSize());
    return 0;
}
