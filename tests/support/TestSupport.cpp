/*
 * Gives the tests scoped changes to the process and the disk, whole-file reads and writes, and
 * model content to work on. The random builders stack: a document draws parts and songs, a part
 * draws its tracks, and a track draws events and then gives them their times. They share the
 * caller's generator, so an added draw shifts what follows it for the same seed. The last two
 * builders aim at an image size instead.
 */
#include "tests/support/TestSupport.h"

#include "model/ImageCodec.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

namespace test {

FileSizeLimit::FileSizeLimit(uint64_t bytes) {
    // By default SIGXFSZ ends the process. With the signal ignored, a write past the limit fails
    // with EFBIG instead. It stays ignored after the object is gone.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    savedCurrent = limit.rlim_cur;
    // Only the soft limit is lowered. The hard one stays, so the destructor may raise the soft
    // limit again without privileges.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = savedCurrent;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

TempDir::TempDir() {
    // mkdtemp writes the name it chose over the X's, so the pattern must be a string that can be
    // changed.
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder");
    path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Without write permission on the folder its entries couldn't be deleted, so the owner's
    // rights come back first. The error_code overloads keep file errors from throwing out of the
    // destructor.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path, ignored);
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that can't be opened reads as an empty vector, just as an empty file does.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> bytes;
    for (int v : values)
        bytes.push_back(static_cast<uint8_t>(v));
    return bytes;
}

std::string FirmwareDump(const std::string& name) {
    return std::string(ORVANE_FIRMWARE_DUMPS) + "/" + name;
}

namespace {
int Uniform(std::mt19937& random, int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
}
uint8_t U7(std::mt19937& random) {
    return static_cast<uint8_t>(Uniform(random, 0, 127));
}
} // namespace

CMmt8Event RandomEvent(std::mt19937& random) {
    const uint8_t channel = static_cast<uint8_t>(Uniform(random, 0, 15));
    // The time isn't set here, as RandomTrack gives it afterwards. Velocity starts at 1 and
    // controllers end at 121, the limits that EventListTest checks.
    switch (Uniform(random, 0, 5)) {
    case 0:
        return CMmt8Event::Note(channel, U7(random), static_cast<uint8_t>(Uniform(random, 1, 127)),
                                static_cast<uint16_t>(Uniform(random, 0, 65535)));
    case 1:
        return CMmt8Event::Control(channel, static_cast<uint8_t>(Uniform(random, 0, 121)),
                                   U7(random));
    case 2:
        return CMmt8Event::Program(channel, U7(random));
    case 3:
        return CMmt8Event::Aftertouch(channel, U7(random));
    case 4:
        return CMmt8Event::PitchBend(channel, static_cast<uint16_t>(U7(random) << 8 | U7(random)));
    default: {
        auto slot = [&] { return Uniform(random, 0, 3) == 0 ? kEmptySysexSlot : U7(random); };
        return CMmt8Event::Sysex(U7(random), slot(), slot());
    }
    }
}

CMmt8Track RandomTrack(std::mt19937& random, uint32_t maxEvents, uint32_t beats) {
    CMmt8Track track;
    track.channel = static_cast<uint8_t>(Uniform(random, 0, 16));
    const int count = Uniform(random, 0, static_cast<int>(maxEvents));
    // Two beats of 96 ticks end at tick 191. There must be at least 1 beat, or the range of times
    // would be empty, and at most 682 for the times to fit 16 bits.
    const int lastTick = static_cast<int>(beats * kTicksPerBeat) - 1;
    std::vector<int> times;
    for (int i = 0; i < count; ++i)
        times.push_back(Uniform(random, 0, lastTick));
    // Sorted times let the loop find a change by comparing neighbours: 5, 5, 9 gives true, false,
    // true.
    std::sort(times.begin(), times.end());
    for (int i = 0; i < count; ++i) {
        CMmt8Event event = RandomEvent(random);
        event.time = static_cast<uint16_t>(times[static_cast<size_t>(i)]);
        // The flag is set on the first event and where the time changes, nowhere else: an
        // event at the time before it carries no time.
        event.hasTime =
            i == 0 || times[static_cast<size_t>(i)] != times[static_cast<size_t>(i - 1)];
        track.events.push_back(event);
    }
    return track;
}

CMmt8Part RandomPart(std::mt19937& random, uint32_t maxEventsPerTrack) {
    CMmt8Part part;
    part.beatCount = static_cast<uint32_t>(Uniform(random, 1, static_cast<int>(kMaxBeats)));
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789+-";
    std::string name;
    // sizeof counts the closing zero, so the last letter's index is sizeof letters - 2.
    for (int i = Uniform(random, 0, 14); i > 0; --i)
        name += letters[Uniform(random, 0, sizeof letters - 2)];
    part.SetName(name);
    for (CMmt8Track& track : part.tracks)
        track = RandomTrack(random, maxEventsPerTrack, part.beatCount);
    return part;
}

CMmt8Song RandomSong(std::mt19937& random) {
    CMmt8Song song;
    song.tempo = static_cast<uint8_t>(Uniform(random, 20, 255));
    song.SetName(Uniform(random, 0, 1) ? "SONG " + std::to_string(Uniform(random, 0, 999)) : "");
    for (int i = Uniform(random, 1, 40); i > 0; --i)
        song.AppendStep(static_cast<uint8_t>(Uniform(random, 0, 99)),
                        static_cast<uint8_t>(Uniform(random, 0, 255)));
    return song;
}

void FillRandom(CMmt8Document& document, std::mt19937& random, uint32_t maxEventsPerTrack) {
    // Slots passed over below stay as Reset leaves them; about one in four is filled.
    document.Reset();
    for (CMmt8Part& part : document.parts) {
        if (Uniform(random, 0, 3) == 0)
            part = RandomPart(random, maxEventsPerTrack);
    }
    for (CMmt8Song& song : document.songs) {
        if (Uniform(random, 0, 3) == 0)
            song = RandomSong(random);
    }
}

CMmt8Document FullMemory(uint32_t spare) {
    std::mt19937 random(2024);
    CMmt8Document document;
    for (CMmt8Part& part : document.parts) {
        // A part that makes the image too large is taken back, and the loop goes on, since a
        // later, smaller one may still fit. The subtraction is unsigned, so spare must not exceed
        // kUsableCapacity.
        const CMmt8Part previous = part;
        part = RandomPart(random, 120);
        if (document.GetImageSize() > kUsableCapacity - spare)
            part = previous;
    }
    return document;
}

CMmt8Document DocumentOfSize(uint32_t size) {
    CMmt8Document document;
    CMmt8Part& part = document.parts[0];
    // Set before the image is measured, so that whatever the beat count adds is already in the
    // size.
    part.beatCount = 1;
    // Events at the time before them take 5 bytes, with their time written 7.
    const uint32_t rest = size - document.GetImageSize();
    // Looks for the fewest 7-byte events that leave a multiple of 5. With rest 31, neither 31, 24
    // nor 17 divides but 10 does, so 3 timed and 2 untimed events make 21 + 10 bytes.
    uint32_t timed = 0;
    while ((rest - 7 * timed) % 5 != 0)
        ++timed;
    const uint32_t untimed = (rest - 7 * timed) / 5;
    std::vector<CMmt8Event>& events = part.tracks[0].events;
    events.assign(untimed, CMmt8Event::Program(0, 1));
    for (uint32_t i = 0; i < timed; ++i) {
        CMmt8Event& event = events.emplace_back(CMmt8Event::Program(0, 2));
        event.time = static_cast<uint16_t>(i + 1);
        event.hasTime = true;
    }
    return document;
}

} // namespace test
