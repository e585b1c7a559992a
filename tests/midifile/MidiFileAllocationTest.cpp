// A length in a file larger than the file itself must not be allocated. This test runs alone
// in its program: it counts every allocation through a replaced operator new.

#include "midifile/MidiFile.h"
#include "midifile/MidiFileDump.h"
#include "tests/midifile/SmfBuilder.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<size_t> largestAllocation{0};
}

// The replaced operators pair malloc with free on both sides.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size) {
    size_t seen = largestAllocation.load();
    while (size > seen && !largestAllocation.compare_exchange_weak(seen, size)) {
    }
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}

using namespace test;

TEST(MidiFileAllocation, ClaimedLengthsBeyondTheFileAreNotAllocated) {
    struct Case {
        const char* what;
        std::vector<uint8_t> track;
        int64_t chunkLength; // -1: the true length
        uint32_t events;
    };
    const Case cases[] = {
        {"meta of 256 MB", BytesOf("v0 90 3C 40  v0 FF 01 v268435455 41"), -1, 1},
        {"sysex of 256 MB", BytesOf("v0 F0 v268435455 43"), -1, 0},
        {"track of 4 GB", BytesOf("v0 90 3C 40  v0 3C 00"), 0xFFFFFFFF, 2},
    };
    for (const Case& c : cases) {
        const auto bytes = Join({Header(0, 1, 96), Chunk("MTrk", c.track, c.chunkLength)});
        largestAllocation = 0;
        CMidiFile file;
        file.Read(bytes);
        EXPECT_LT(largestAllocation.load(), size_t{4096}) << c.what;
        ASSERT_EQ(file.GetTrackCount(), 1u) << c.what;
        EXPECT_EQ(file.GetTrack(0)->GetEventCount(), c.events) << c.what;
    }
}

// A file is mapped, not read whole: a chunk the reader passes over is never copied, and the
// tracks keep only their sysex and meta data.
TEST(MidiFileAllocation, AFileFromDiskIsNotCopiedWhole) {
    TempDir dir;
    const std::string path = dir.File("vendor.mid");
    const std::vector<uint8_t> track = BytesOf(R"(v0 FF 03 v4 "Bass"  v0 90 3C 40  v96 80 3C 40)");
    WriteFile(path, Join({Header(1, 1, 96), Chunk("MTrk", track),
                          Chunk("XVND", std::vector<uint8_t>(1 << 20, 0x55))}));
    largestAllocation = 0;
    CMidiFile file;
    EXPECT_TRUE(file.Load(path).IsGood());
    CMidiDumpSink sink;
    DumpMidiFile(path, sink);
    EXPECT_LT(largestAllocation.load(), size_t{4096});
    ASSERT_EQ(file.GetTrackCount(), 1u);
    std::string name;
    EXPECT_TRUE(file.GetTrack(0)->GetTrackName(name));
    EXPECT_EQ(name, "Bass") << "the data outlive the mapping";
    EXPECT_EQ(file.GetTrack(0)->GetEventCount(), 3u);
}
