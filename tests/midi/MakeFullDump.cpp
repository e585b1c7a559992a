// Writes a dump that fills the device's memory nearly to capacity, for the end-to-end tests.

#include "model/ImageCodec.h"
#include "model/Mmt8Document.h"
#include "sysex/SysexFile.h"
#include "tests/support/TestSupport.h"

#include <cstdio>
#include <random>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: %s OUT.syx\n", argv[0]);
        return 2;
    }
    std::mt19937 random(2024);
    CMmt8Document document;
    for (CMmt8Part& part : document.parts) {
        const CMmt8Part previous = part;
        part = test::RandomPart(random, 120);
        if (document.GetImageSize() > kDeviceCapacity - 200)
            part = previous;
    }
    std::string message;
    if (!SaveSysexFile(document, argv[1], message)) {
        std::fputs(message.c_str(), stderr);
        return 1;
    }
    std::printf("%u\n", document.GetImageSize());
    return 0;
}
