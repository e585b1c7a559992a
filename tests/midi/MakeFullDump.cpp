// Writes a dump that fills the device's memory nearly to capacity, for the end-to-end tests;
// with --over, one that needs more memory than the device has.

#include "model/ImageCodec.h"
#include "model/Mmt8Document.h"
#include "streams/DiskFile.h"
#include "sysex/SysexFile.h"
#include "tests/support/TestSupport.h"

#include <cstdio>
#include <random>

int main(int argc, char** argv) {
    const bool over = argc == 3 && std::string(argv[2]) == "--over";
    if (argc != 2 && !over) {
        std::fprintf(stderr, "Usage: %s OUT.syx [--over]\n", argv[0]);
        return 2;
    }
    std::mt19937 random(2024);
    CMmt8Document document;
    test::FillNearlyFull(document, random, over);
    std::string message;
    const bool saved = over ? SaveFileAtomically(argv[1], EncodeDump(document), message)
                            : SaveSysexFile(document, argv[1], message);
    if (!saved) {
        std::fputs(message.c_str(), stderr);
        return 1;
    }
    std::printf("%u\n", document.GetImageSize());
    return 0;
}
