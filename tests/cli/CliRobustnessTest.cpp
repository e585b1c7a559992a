// Every file command of orvane-cli over damaged dumps and damaged MIDI files: each one ends
// with status 0 or 1 and a message, never with a signal or an abort.

#include "model/ImageCodec.h"
#include "model/Mmt8Document.h"
#include "tests/midifile/SmfBuilder.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves this declaration to the program. Run hands it to posix_spawn, so the child sees the
// variables that SetUpTestSuite and SetUp have set.
extern char** environ;

namespace {

using test::Bytes;
using test::Chunk;
using test::Header;
using test::Join;

// One input file and the name that ExpectCleanEnd prints when a command fails on it.
struct Fixture {
    std::string name;
    std::vector<uint8_t> bytes;
};

// The dump of an image, framed as the device frames it.
std::vector<uint8_t> DumpOfImage(const std::vector<uint8_t>& image) {
    // 0xF7 is MIDI's end-of-exclusive byte. Since the framing is redone here, an image damaged
    // beforehand still arrives in a well-formed message, and the damage lies in the records alone.
    return Join({std::vector<uint8_t>(std::begin(kDumpHeader), std::end(kDumpHeader)),
                 Pack7Bit(image), Bytes({0xF7})});
}

// The fixed seed gives the same document on each run. The fields set after FillRandom overwrite
// random ones, because NamesLeaveAsLatin1 looks for these exact names, the 2 beats and the tempo
// of 120.
CMmt8Document DocumentWithNames() {
    CMmt8Document document;
    std::mt19937 random(7);
    test::FillRandom(document, random, 4);
    document.parts[0].beatCount = 2;
    // Eight bytes that are no valid UTF-8: E9 is a Latin-1 letter here, but in UTF-8 it would open
    // a three-byte sequence, which the space breaks. The 01 at the end tests how control bytes are
    // shown.
    document.parts[0].name = "Caf\xE9 \xFF\x80\x01";
    document.parts[0].tracks[0].events.push_back(CMmt8Event::Note(0, 60, 100, 48));
    // C3 would open a two-byte UTF-8 sequence, but "(" can't continue one. Code that takes names
    // for UTF-8 trips here.
    document.songs[0].name = "\xC3(\xA0\xE9";
    document.songs[0].tempo = 120;
    document.songs[0].steps = {{0, 0xFF}};
    return document;
}

// Both byte orders are needed: the pointers at the start of the image are big-endian, the fields
// inside a part's record little-endian. 0x0100 is stored as 01 00 with bigEndian and as 00 01
// without. A position past the end throws from at() instead of writing outside the vector.
void SetU16(std::vector<uint8_t>& image, size_t at, uint16_t value, bool bigEndian = false) {
    image.at(at) = static_cast<uint8_t>(bigEndian ? value >> 8 : value);
    image.at(at + 1) = static_cast<uint8_t>(bigEndian ? value : value >> 8);
}

// The first fixture is undamaged but for its odd names. The next ones are damaged as files, in
// their framing or length; those made through the lambda below are damaged in the image and framed
// again, so that a reader gets as far as the records.
std::vector<Fixture> DamagedDumps() {
    const CMmt8Document named = DocumentWithNames();
    const std::vector<uint8_t> dump = EncodeDump(named);
    const std::vector<uint8_t> image = named.EncodeImage();
    std::vector<Fixture> dumps = {
        {"names with bytes from 0x80", dump},
        {"empty file", {}},
        {"text", Bytes({'h', 'e', 'l', 'l', 'o', '\n'})},
        {"header only", Bytes({0xF0, 0x00, 0x00, 0x0E, 0x00, 0xF7})},
        {"no end", std::vector<uint8_t>(dump.begin(), dump.end() - 1)},
    };
    // The closing 0xF7 is put back after the cut, so the message looks complete and just its
    // content is short. The dump must be at least 900 bytes long for the largest cut.
    for (size_t keep : {600u, 700u, 900u}) {
        std::vector<uint8_t> cut(dump.begin(), dump.begin() + static_cast<long>(keep));
        cut.push_back(0xF7);
        dumps.push_back({"cut to " + std::to_string(keep) + " bytes", cut});
    }
    std::mt19937 random(11);
    for (int i = 0; i < 3; ++i) {
        std::vector<uint8_t> packed(2000);
        // Data bytes inside a system exclusive message have the top bit clear. The mask keeps to
        // that, so no random byte can pass for the closing 0xF7.
        for (uint8_t& b : packed)
            b = static_cast<uint8_t>(random() & 0x7F);
        dumps.push_back({"random image " + std::to_string(i),
                         Join({std::vector<uint8_t>(std::begin(kDumpHeader), std::end(kDumpHeader)),
                               packed, Bytes({0xF7})})});
    }
    // Records that claim more than there is: part 0's record comes first, at offset 512.
    const size_t part = 512;
    // Works on a fresh copy each time, so one kind of damage never carries over into the next
    // fixture.
    auto damaged = [&](const std::string& what, auto change) {
        std::vector<uint8_t> copy = image;
        change(copy);
        dumps.push_back({what, DumpOfImage(copy)});
    };
    damaged("pointers to the end of memory", [](auto& m) {
        // The image starts with one two-byte pointer per part; all of them are overwritten.
        for (size_t i = 0; i < 2 * kPartCount; i += 2)
            SetU16(m, i, 0xFFFF, true);
        // Bytes 258 and 259 hold the first song's pointer, which the step list case below reads
        // back the same way.
        SetU16(m, 258, 0xFEFF, true);
    });
    // Pointers are memory addresses, and kImageBase is subtracted to get an offset. An address
    // below the base gives a negative offset, or a huge one in unsigned arithmetic.
    damaged("pointers below the image", [](auto& m) {
        SetU16(m, 0, 0x0100, true);
        SetU16(m, 258, 0x0300, true);
    });
    damaged("part length and track offsets of 0xFFFF", [&](auto& m) {
        // Nine little-endian fields: the part length at 0 and the eight track offsets at 2 to 16.
        // The beat field follows at 18.
        for (size_t field = 0; field < 18; field += 2)
            SetU16(m, part + field, 0xFFFF);
    });
    // Both bytes are equal here and in the next case, so the value is the same in either byte
    // order.
    damaged("beat field 0x9999", [&](auto& m) { SetU16(m, part + 18, 0x9999); });
    damaged("beat field 0xFFFF", [&](auto& m) { SetU16(m, part + 18, 0xFFFF); });
    // Ends the image at byte 572, 60 bytes into part 0's record.
    damaged("track without an end marker", [&](auto& m) { m.resize(part + 60); });
    damaged("song step list without an end", [&](auto& m) {
        // Turns the big-endian address at 258 into an offset in the image.
        const size_t song = static_cast<size_t>(m[258] << 8 | m[259]) - kImageBase;
        SetU16(m, song, 0xFFFF);
        // Everything from byte 17 of the song's record to the end of the image becomes 5, so
        // whatever closed the step list is gone and a reader must stop at the end of the data.
        std::fill(m.begin() + static_cast<long>(song) + 17, m.end(), 5);
    });
    damaged("events of every kind byte", [&](auto& m) {
        // The first track's offset is little-endian and counts from the start of the part's
        // record, not of the image.
        const size_t track = part + (m[part + 2] | m[part + 3] << 8);
        // 37 is odd, so i * 37 modulo 256 takes all 256 values within any 256 bytes in a row: 0,
        // 37, 74 and so on, with i = 7 giving 259, stored as 3.
        for (size_t i = track; i < m.size(); ++i)
            m[i] = static_cast<uint8_t>(i * 37);
    });
    return dumps;
}

// A length other than -1 is written in place of the real one, to make a chunk that lies. The type
// has 64 bits because in 32 bits the claimed 0xFFFFFFFF and the default -1 would be the same
// value.
std::vector<uint8_t> Track(const std::vector<uint8_t>& events, int64_t length = -1) {
    return Chunk("MTrk", events, length);
}

// Delta time 0 and the End of Track meta event, FF 2F 00.
const std::vector<uint8_t> kEnd = Bytes({0x00, 0xFF, 0x2F, 0x00});

// The undamaged file must stay first: DumpCommandsEndCleanlyOnDamagedDumps takes front() as its
// good MIDI file.
std::vector<Fixture> DamagedMidiFiles() {
    // A track name, then two markers, each followed by a note of 0x60 = 96 ticks, which is one
    // quarter note at the division of 96 used below. The second note is on another channel. None
    // of the three texts is valid UTF-8.
    const auto named = Join({Bytes({0x00, 0xFF, 0x03, 0x04, 'C', 'a', 'f', 0xE9}),
                             Bytes({0x00, 0xFF, 0x06, 0x03, 0xE9, 0x80, 0xFF}),
                             Bytes({0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x40}),
                             Bytes({0x00, 0xFF, 0x06, 0x02, 0xC3, 0x28}),
                             Bytes({0x00, 0x91, 0x3E, 0x64, 0x60, 0x81, 0x3E, 0x40}), kEnd});
    const auto good = Join({Header(1, 2, 96), Track(named), Track(named)});
    // FF FF FF 7F is the largest variable-length number the format allows, 0x0FFFFFFF; the delta
    // time case has one byte more. Division 0xE728 has its top bit set, which selects SMPTE time.
    // In the last case 83 FF 7F is 3 * 16384 + 16383 = 65535, so the first note ends exactly
    // there, and 8F FF 7F adds 262143, so the second starts at tick 327678 and is never released.
    std::vector<Fixture> files = {
        {"names with bytes from 0x80", good},
        {"empty file", {}},
        {"text", Bytes({'h', 'e', 'l', 'l', 'o', '\n'})},
        {"header only", Header(0, 1, 96)},
        {"header of 6 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 6)},
        {"division 0", Join({Header(0, 1, 0), Track(named)})},
        {"SMPTE division", Join({Header(0, 1, 0xE728), Track(named)})},
        {"65535 tracks claimed", Join({Header(1, 0xFFFF, 96), Track(named)})},
        {"header length 0xFFFFFFFF",
         Join({Chunk("MThd", Bytes({0, 0, 0, 1, 0, 96}), 0xFFFFFFFF), Track(named)})},
        {"track length 0xFFFFFFFF", Join({Header(0, 1, 96), Track(named, 0xFFFFFFFF)})},
        {"meta length 0x0FFFFFFF",
         Join({Header(0, 1, 96), Track(Bytes({0x00, 0xFF, 0x06, 0xFF, 0xFF, 0xFF, 0x7F, 'x'}))})},
        {"sysex length 0x0FFFFFFF",
         Join({Header(0, 1, 96), Track(Bytes({0x00, 0xF0, 0xFF, 0xFF, 0xFF, 0x7F, 0x7E}))})},
        {"delta time of 5 bytes",
         Join({Header(0, 1, 96), Track(Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 0x3C, 0x64}))})},
        {"running status without a status",
         Join({Header(0, 1, 96), Track(Bytes({0x00, 0x3C, 0x64, 0x00, 0x3C}))})},
        {"unknown chunk",
         Join({Header(1, 2, 96), Chunk("XFIH", Bytes({1, 2, 3})), Track(named), Track(named)})},
        {"notes past 65535 ticks",
         Join({Header(0, 1, 1), Track(Join({Bytes({0x00, 0x90, 0x3C, 0x64}),
                                            Bytes({0x83, 0xFF, 0x7F, 0x80, 0x3C, 0x40}),
                                            Bytes({0x00, 0xFF, 0x06, 0x01, 'M'}),
                                            Bytes({0x8F, 0xFF, 0x7F, 0x90, 0x3E, 0x64}), kEnd}))})},
    };
    // 14 bytes are the header chunk alone, 20 end inside the first track's chunk header, 30 end
    // right after the track name event, and the last cut leaves just the delta time of the closing
    // End of Track.
    for (size_t keep : {size_t{14}, size_t{20}, size_t{30}, good.size() - 3})
        files.push_back(
            {"cut to " + std::to_string(keep) + " bytes",
             std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(keep))});
    std::mt19937 random(5);
    for (int i = 0; i < 3; ++i) {
        std::vector<uint8_t> events(600);
        // Unlike the random dumps these bytes aren't masked, so status bytes, meta events and long
        // lengths turn up too.
        for (uint8_t& b : events)
            b = static_cast<uint8_t>(random());
        files.push_back(
            {"random track " + std::to_string(i), Join({Header(i % 2, 1, 96), Track(events)})});
    }
    return files;
}

// Run starts the program and leaves its output in two files, ExpectCleanEnd judges the wait
// status, and Output reads back what the last run printed. The scratch folder is new for each
// test.
class CliRobustness : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // A sanitizer's report must count as a crash, not as the failure status 1.
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
            // Options set already are kept: "a=1" becomes "a=1:exitcode=134", and an unset
            // variable becomes "exitcode=134". The old value is copied into a string before
            // setenv, which may invalidate getenv's pointer. 134 is above 1, so ExpectCleanEnd
            // rejects it.
            const char* before = std::getenv(name);
            const std::string value =
                (before != nullptr ? std::string(before) + ":" : "") + "exitcode=134";
            setenv(name, value.c_str(), 1);
        }
    }

    void SetUp() override {
        // Points the program's configuration folder into the scratch folder, so that the runs
        // don't depend on the settings of whoever starts the tests.
        setenv("ORVANE_CONFIG_DIR", dir.File("config").c_str(), 1);
        // A dump of a blank document, the one the MIDI file tests import into.
        test::WriteFile(init, EncodeDump(CMmt8Document()));
    }

    // Runs orvane-cli with its output in files of the scratch folder; the wait status.
    int Run(const std::vector<std::string>& args) {
        std::vector<std::string> all = {ORVANE_CLI};
        all.insert(all.end(), args.begin(), args.end());
        // The pointers lead into the strings of "all", which therefore must not change or go away
        // before posix_spawn. The closing nullptr is how the child finds the end of its arguments.
        std::vector<char*> argv;
        for (std::string& arg : all)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // O_TRUNC empties the file on each run, so Output never shows text of an earlier command.
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        pid_t pid = 0;
        // No shell is involved, so arguments need no quoting. posix_spawn returns the error number
        // itself; it doesn't report through errno.
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << argv[0];
            // The failure is recorded already; 0 reads as a normal exit and keeps ExpectCleanEnd
            // from reporting it again.
            return 0;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // This is the raw wait status, not the exit code: 0 means a normal exit with code 0, so
        // the tests can compare with 0 directly, but other values need the W macros.
        return status;
    }

    // Every command ends with 0 or 1; what it printed goes into the failure message.
    void ExpectCleanEnd(const std::vector<std::string>& args, const std::string& what) {
        const int status = Run(args);
        std::string command;
        for (const std::string& arg : args)
            command += " " + arg;
        const auto printed = test::ReadFile(err);
        // WEXITSTATUS means something only after a normal exit, hence the order. A crash or an
        // abort ends by signal and fails the first test.
        const bool clean = WIFEXITED(status) && WEXITSTATUS(status) <= 1;
        const std::string end = WIFSIGNALED(status)
                                    ? "killed by signal " + std::to_string(WTERMSIG(status))
                                    : "exit status " + std::to_string(WEXITSTATUS(status));
        EXPECT_TRUE(clean) << what << ":" << command << "\n"
                           << end << "\n"
                           << std::string(printed.begin(), printed.end());
    }

    std::string Output() const {
        const auto bytes = test::ReadFile(out);
        return {bytes.begin(), bytes.end()};
    }

    // Must be declared before the paths below: members are initialised in order of declaration,
    // and the paths are made from dir.
    test::TempDir dir;
    const std::string init = dir.File("init.syx");
    const std::string out = dir.File("out.txt");
    const std::string err = dir.File("err.txt");
};

TEST_F(CliRobustness, DumpCommandsEndCleanlyOnDamagedDumps) {
    const std::string file = dir.File("damaged.syx");
    const std::string mid = dir.File("good.mid");
    // The MIDI file is a good one, so that an import's trouble can come from the dump alone.
    test::WriteFile(mid, DamagedMidiFiles().front().bytes);
    for (const Fixture& dump : DamagedDumps()) {
        test::WriteFile(file, dump.bytes);
        // Covers the first and the last part and track as well as whole ranges, so the damaged
        // records are reached by each way of reading them. A failure doesn't end the loop; the
        // remaining commands still run.
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {"info", file},
                 {"info", file, "--json"},
                 {"track-dump", file, "0", "1"},
                 {"track-dump", file, "99", "8"},
                 {"resave", file, dir.File("resaved.syx")},
                 {"export", file, "--parts", "0-99", "-o", dir.File("parts.mid")},
                 {"export", file, "--songs", "0-99", "-o", dir.File("songs.mid")},
                 {"import", file, mid, "--parts", "0-99", "-o", dir.File("imported.syx")},
             })
            ExpectCleanEnd(args, dump.name);
    }
}

TEST_F(CliRobustness, MidiFileCommandsEndCleanlyOnDamagedFiles) {
    const std::string file = dir.File("damaged.mid");
    const std::string imported = dir.File("imported.syx");
    for (const Fixture& midi : DamagedMidiFiles()) {
        test::WriteFile(file, midi.bytes);
        // The three imports take different routes with opposite options: everything switched on,
        // markers and exploding switched off, and songs instead of parts.
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {"midi-dump", file},
                 {"import", init, file, "--parts", "0-99", "--sysex", "--aftertouch", "-o",
                  imported},
                 {"import", init, file, "--part", "0", "--no-markers", "--no-explode", "-o",
                  imported},
                 {"import", init, file, "--songs", "0", "--start-at-zero", "-o", imported},
             })
            ExpectCleanEnd(args, midi.name);
        // What an import made must be readable in turn.
        ExpectCleanEnd({"info", imported, "--json"}, midi.name);
        // If no import succeeded, the file doesn't exist; these commands then have to fail with
        // status 1, which counts as a clean end.
        ExpectCleanEnd({"export", imported, "--parts", "0-99", "-o", dir.File("back.mid")},
                       midi.name);
        // Otherwise the next fixture could be checked against the import of this one.
        std::remove(imported.c_str());
    }
}

TEST_F(CliRobustness, NamesLeaveAsLatin1) {
    const std::string file = dir.File("names.syx");
    test::WriteFile(file, EncodeDump(DocumentWithNames()));
    ASSERT_EQ(Run({"info", file, "--json"}), 0);
    // A Latin-1 byte from 0x80 becomes two bytes of UTF-8: E9 gives C3 A9, FF gives C3 BF and 80
    // gives C2 80. The control byte 01 is written as a JSON escape.
    EXPECT_NE(Output().find("\"name\": \"Caf\xC3\xA9 \xC3\xBF\xC2\x80\\u0001\""), std::string::npos)
        << Output();
    // C3 is converted as a letter of its own, to C3 83, even though it could open a UTF-8
    // sequence.
    EXPECT_NE(Output().find("\"name\": \"\xC3\x83(\xC2\xA0\xC3\xA9\""), std::string::npos);
    // The terminal gets no control byte: 01 is shown as \x01.
    ASSERT_EQ(Run({"info", file}), 0);
    EXPECT_NE(Output().find("Part 00 \"Caf\xC3\xA9 \xC3\xBF\xC2\x80\\x01\": 2 beats"),
              std::string::npos)
        << Output();
    EXPECT_NE(Output().find("Song 00 \"\xC3\x83(\xC2\xA0\xC3\xA9\": tempo 120"), std::string::npos);

    // A Standard MIDI File's texts are bytes: the name goes into the file as it is.
    const std::string mid = dir.File("names.mid");
    ASSERT_EQ(Run({"export", file, "--part", "0", "-o", mid}), 0);
    const auto bytes = test::ReadFile(mid);
    // FF 06 is a marker event, and 08 its length, the eight bytes of the name.
    const auto marker = Bytes({0xFF, 0x06, 0x08, 'C', 'a', 'f', 0xE9, ' ', 0xFF, 0x80, 0x01});
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end()), bytes.end());
    // Listed as the bytes they are, but for the control byte.
    ASSERT_EQ(Run({"midi-dump", mid}), 0);
    // In contrast to info, nothing is converted to UTF-8 here: E9, FF and 80 come out as single
    // bytes.
    EXPECT_NE(Output().find("Marker: Caf\xE9 \xFF\x80\\x01\r\n"), std::string::npos) << Output();
}

} // namespace
