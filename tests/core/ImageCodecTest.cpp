/*
 * Checks the 7-bit packing, the size rule and the layout of the memory image against bytes and
 * sizes worked out by hand. An image is a 512-byte system block followed by part and song records,
 * which the block's two pointer tables locate by offset + 0x400. The encoder tests fill a document
 * and look at fixed offsets in the result. The decoder tests go the other way: they append a
 * handmade record to the init data, aim a table entry at it and decode. Table entries have the
 * high byte first, while the words inside records have the low byte first.
 */
#include "model/ImageCodec.h"
#include "model/Mmt8Document.h"
#include "model/SevenBitPacking.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using test::At;

// Unpacks the first count bytes; a byte behind them, if there is one, completes the last image
// byte. The buffer is allocated by the larger GetUnpackedSize and then cut to the returned length.
std::vector<uint8_t> Unpacked(const std::vector<uint8_t>& packed, size_t count) {
    std::vector<uint8_t> image(GetUnpackedSize(count));
    image.resize(Unpack7Bit(packed, count, image.data()));
    return image;
}

// Reads a word with its low byte first, as records and the free-memory fields store it. It does
// not fit the pointer tables, which have the high byte first.
uint16_t U16(const std::vector<uint8_t>& image, size_t at) {
    return static_cast<uint16_t>(image[at] | image[at + 1] << 8);
}

} // namespace

// The image is treated as one run of bits, highest bit first, cut into groups of seven. So 0x80
// packs to 0x40 and 0x00: the first packed byte takes the upper seven bits, the second the one
// left over.
TEST(Packing, KnownGroups) {
    EXPECT_EQ(Unpacked(std::vector<uint8_t>(8, 0x7F), 8), std::vector<uint8_t>(7, 0xFF));
    EXPECT_EQ(Unpacked(test::Bytes({0x40, 0, 0, 0, 0, 0, 0, 0}), 8),
              test::Bytes({0x80, 0, 0, 0, 0, 0, 0}));
    // Nine packed bytes carry 63 bits, one short of eight image bytes. The tenth byte lies outside
    // the count and supplies the missing bit.
    EXPECT_EQ(Unpacked(std::vector<uint8_t>(10), 9).size(), 8u);
    EXPECT_EQ(Unpacked(std::vector<uint8_t>(16), 16).size(), 14u);
    // The buffer size includes a spare group of 7 beyond the 14 bytes that 16 packed bytes yield,
    // and even a count of 0 asks for one group.
    EXPECT_EQ(GetUnpackedSize(16), 21u);
    EXPECT_EQ(GetUnpackedSize(0), 7u);
    EXPECT_EQ(Pack7Bit(std::vector<uint8_t>(7, 0xFF)), std::vector<uint8_t>(8, 0x7F));
    EXPECT_EQ(Pack7Bit(test::Bytes({0x80})), test::Bytes({0x40, 0x00}));
}

// The image grows by one random byte per round, so each length from 0 to 3000 is tried, including
// those that end in the middle of a group. The fixed seed makes a failure repeatable.
TEST(Packing, UnpackingInvertsPackingForEveryLength) {
    std::mt19937 random(7);
    std::vector<uint8_t> image;
    for (size_t length = 0; length <= 3000; ++length) {
        const std::vector<uint8_t> packed = Pack7Bit(image);
        // This is 8 * length / 7 rounded up: 1 byte packs to 2, 7 bytes to 8, and an empty image
        // to none.
        ASSERT_EQ(packed.size(), (8 * length + 6) / 7);
        for (uint8_t b : packed)
            ASSERT_LT(b, 0x80);
        // The reader unpacks all packed bytes but the last, which completes the final byte.
        const size_t count = packed.empty() ? 0 : packed.size() - 1;
        ASSERT_EQ(Unpacked(packed, count), image) << "length " << length;
        image.push_back(static_cast<uint8_t>(random()));
    }
}

TEST(Packing, VectorPathGivesThePortableBytes) {
    if (!IsPackingPathAvailable(PackingPath::kVector))
        GTEST_SKIP() << "this processor has no vector path";
    std::mt19937 random(11);
    for (size_t length = 0; length <= 600; ++length) {
        // Any bytes, not only 7-bit ones: a damaged message must unpack alike on both paths.
        std::vector<uint8_t> bytes(length);
        for (uint8_t& b : bytes)
            b = static_cast<uint8_t>(random());
        // The first count leaves no byte behind it to look ahead to, the second leaves exactly
        // one. For length 0 both are 0, as length - 1 would wrap around.
        for (size_t count : {length, length > 0 ? length - 1 : 0}) {
            // Both buffers start with the same filler, and only the n bytes that the call reports
            // are compared below, since the buffers are larger than the result.
            std::vector<uint8_t> portable(GetUnpackedSize(count), 0xAA);
            std::vector<uint8_t> vector(portable);
            const size_t n = Unpack7Bit(PackingPath::kPortable, bytes, count, portable.data());
            ASSERT_EQ(Unpack7Bit(PackingPath::kVector, bytes, count, vector.data()), n);
            ASSERT_TRUE(std::equal(portable.begin(), portable.begin() + static_cast<long>(n),
                                   vector.begin()))
                << "unpacking " << count << " of " << length << " bytes";
        }
        std::vector<uint8_t> portable(GetPackedSize(length));
        std::vector<uint8_t> vector(portable.size());
        PackInto(PackingPath::kPortable, bytes, portable.data());
        PackInto(PackingPath::kVector, bytes, vector.data());
        ASSERT_EQ(vector, portable) << "packing " << length << " bytes";
    }
}

TEST(SizeRule, CountsWhatTheEncoderWrites) {
    CMmt8Document document;
    EXPECT_EQ(document.GetImageSize(), 530u);

    document.parts[4].tracks[0].events = {At(CMmt8Event::Program(0, 1), 5, true)};
    EXPECT_EQ(document.GetImageSize(), 530u) << "a part of 0 beats counts nothing";
    document.parts[5].beatCount = 1;
    // An empty track still costs its end marker: a header of 42 bytes plus eight markers of 7
    // bytes makes 98.
    EXPECT_EQ(document.parts[5].GetImageSize(), 98u);
    document.songs[98].tempo = 120;
    EXPECT_EQ(document.GetImageSize(), 530u + 98u) << "a song without steps counts nothing";
    document.songs[98].AppendStep(5, 255);
    // A song record with one step takes 20 bytes: 2 for the length, 1 for the tempo, 14 for the
    // name, 2 for the step and 1 for the closing FF.
    EXPECT_EQ(document.GetImageSize(), 530u + 98u + 20u);
    EXPECT_EQ(document.EncodeImage().size(), document.GetImageSize());
}

TEST(SizeRule, MemoryTexts) {
    struct {
        uint32_t size;
        const char* text;
        bool exceeds;
    } cases[] = {
        {530, "Memory available: 100%", false},
        {63000, "Memory available: 1%", false},
        // The firmware needs 80 bytes free: the percentage counts the whole memory, the
        // capacity stops 80 bytes short of it.
        {64176, "Memory available: 0%", false},
        {64177, "Size 64177 bytes, exceeds Alesis MMT8 memory capacity by 1 bytes", true},
        {64256, "Size 64256 bytes, exceeds Alesis MMT8 memory capacity by 80 bytes", true},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected value, so the check fails if GetMemoryText leaves
        // the flag untouched.
        bool exceeds = !c.exceeds;
        EXPECT_EQ(GetMemoryText(c.size, &exceeds), c.text);
        EXPECT_EQ(exceeds, c.exceeds);
    }
}

TEST(Encoder, AnEmptyMemoryIsTheInitDataAndSong99) {
    const CMmt8Document document;
    const std::vector<uint8_t> image = document.EncodeImage();
    ASSERT_EQ(image.size(), 530u);
    const auto init = GetInitData();
    EXPECT_TRUE(std::equal(init.begin(), init.end(), image.begin()))
        << "the init data already holds the free memory of an empty image";
    // The record reads as length 18, tempo 120, the 14-byte name and the FF that ends the empty
    // step list.
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + 512, image.end()),
              test::Bytes({0x12, 0x00, 0x78, ' ', 'N', 'O', ' ', 'S', 'O', 'N', 'G', ' ', 'N', 'A',
                           'M', 'E', ' ', 0xFF}));
    // 530 * 8 / 7 rounded up is 606; the message adds five header bytes and the closing F7 to
    // reach 612.
    EXPECT_EQ(Pack7Bit(image).size(), 606u);
    EXPECT_EQ(EncodeDump(document).size(), 612u);
}

TEST(Encoder, WritesTheDeviceLayout) {
    CMmt8Document document;
    document.systemBlock[2 * 7] = 0x33; // a stale pointer entry for a part without a record
    document.systemBlock[258 + 2 * 3 + 1] = 0x44;
    CMmt8Part& part = document.parts[7];
    part.beatCount = 682;
    part.SetName("LEAD");
    part.tracks[0].channel = 2;
    part.tracks[0].events = {At(CMmt8Event::Note(1, 60, 100, 48), 0, true)};
    part.tracks[7].events = {At(CMmt8Event::Program(0, 5), 96, true)};
    document.songs[3].SetName("SONG");
    document.songs[3].tempo = 99;
    document.songs[3].steps = {{7, 0x81}};

    const std::vector<uint8_t> image = document.EncodeImage();
    ASSERT_EQ(image.size(), document.GetImageSize());
    // Entry 7 is bytes 14 and 15. The encoder replaces the 0x33 set above with 0x0600, which is
    // offset 512 plus the base 0x400.
    EXPECT_EQ(image[14], 0x06);
    EXPECT_EQ(image[15], 0x00) << "part 7 lies first, at offset 512";
    EXPECT_EQ(image[0], 0) << "empty entries are 00 00";
    // The part takes 112 bytes: 42 for the header, 56 for eight end markers and 7 for each of the
    // two events. The song therefore starts at 624 and its table entry reads 0x0670.
    const size_t song = 512 + part.GetImageSize();
    EXPECT_EQ(image[258 + 6] << 8 | image[258 + 7], static_cast<int>(song + 0x400));
    EXPECT_EQ(image[258 + 198] << 8 | image[258 + 199], static_cast<int>(song + 20 + 0x400))
        << "song 99 comes last";

    const size_t r = 512;
    EXPECT_EQ(U16(image, r), part.GetImageSize());
    // The beat field is four decimal digits, one per nibble, and holds one more than the count, so
    // 682 beats read 0x0683.
    EXPECT_EQ(U16(image, r + 18), 0x0683) << "beats + 1 in BCD";
    // Slots run against the track order, slot 0 being track 8. The channel bytes start at record
    // offset 20, so the channel of track 1 is at 27.
    EXPECT_EQ(image[r + 27], 2) << "slot 7 holds track 1";
    EXPECT_EQ(std::string(image.begin() + r + 28, image.begin() + r + 42), "LEAD          ");
    // Track offsets count from the start of the record, not of the image, so the first track lies
    // right behind the 42-byte header.
    EXPECT_EQ(U16(image, r + 2), 42) << "slot 0 (track 8) first";
    const size_t track8 = r + 42;
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + track8, image.begin() + track8 + 14),
              test::Bytes({0xFA, 0x60, 0x00, 0x85, 0x00, 0x00, 0x00,   // program at 96
                           0x80, 0xC0, 0xFF, 0x00, 0x80, 0x00, 0x00})) // end at 65472 ticks
        << "682 beats are 65472 ticks; the marker takes the part's length";
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + song, image.begin() + song + 20),
              test::Bytes({20,  0,   99,  'S', 'O', 'N', 'G', ' ', ' ',  ' ',
                           ' ', ' ', ' ', ' ', ' ', ' ', ' ', 7,   0x81, 0xFF}));

    // The start of free memory is kept in two places and uses the same 0x400 base as the pointers.
    // This image has 662 bytes, which gives 1686.
    const uint16_t freeStart = static_cast<uint16_t>(image.size() + 0x400);
    for (size_t at : {207, 463})
        EXPECT_EQ(U16(image, at), freeStart);
    // The free size is what remains up to 0xFF00, here 65280 - 1686 = 63594. From 0x400 to 0xFF00
    // are the 64256 bytes of the whole memory.
    for (size_t at : {211, 467})
        EXPECT_EQ(U16(image, at), 0xFF00 - freeStart);
}

TEST(Encoder, UnencodableControllersAreLeftOutWithoutBreakingTimes) {
    CMmt8Document document;
    CMmt8Track& track = document.parts[0].tracks[0];
    document.parts[0].beatCount = 2;
    // The second note has no time of its own and leans on the controller before it. As that
    // controller is not written, the encoder has to give the note a time, or it would fall back to
    // 10.
    track.events = {At(CMmt8Event::Note(0, 60, 100, 10), 10, true),
                    At(CMmt8Event::Control(0, 123, 0), 20, true), // all notes off: no form
                    At(CMmt8Event::Note(0, 62, 100, 10), 20, false),
                    At(CMmt8Event::Control(0, 127, 0), 30, true)};
    const uint32_t size = document.GetImageSize();
    // Added to the empty image are the part header, eight end markers and two notes of 7 bytes,
    // the size of a note that carries its time.
    EXPECT_EQ(size, 530u + 42 + 7 * 8 + 7 + 7);
    const std::vector<uint8_t> image = document.EncodeImage();
    ASSERT_EQ(image.size(), size);

    CMmt8Document decoded;
    decoded.Decode(image);
    const auto& events = decoded.parts[0].tracks[0].events;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].time, 20) << "the note keeps its time although the event before is gone";
    EXPECT_EQ(events[1].GetNote(), 62);
}

TEST(Decoder, BeatFieldsAndPointers) {
    struct {
        uint16_t field;
        uint32_t beats;
    } cases[] = {{0x0017, 16}, {0x0001, 0}, {0x0000, 0}, {0x0683, 682}, {0x000A, 9}};
    // The field is read digit by digit and lowered by one, but not below 0: 0x0000 and 0x0001 both
    // give 0 beats. A nibble above 9 keeps its value, so 0x000A counts as 10 and gives 9.
    for (const auto& c : cases) {
        CMmt8Document document;
        std::vector<uint8_t> image(GetInitData().begin(), GetInitData().end());
        image[0] = 0x06; // part 0 at offset 512
        image[1] = 0x00;
        image[2] = 0x00; // part 1: high byte 0 means no record whatever the low byte
        image[3] = 0x55;
        std::vector<uint8_t> record(42 + 8 * 7, 0);
        record[18] = static_cast<uint8_t>(c.field);
        record[19] = static_cast<uint8_t>(c.field >> 8);
        for (int slot = 0; slot < 8; ++slot) {
            // The offsets run 42, 49 and so on up to 91, so that each slot finds its own 7-byte
            // end marker.
            record[2 + 2 * slot] = static_cast<uint8_t>(42 + 7 * slot);
            const uint8_t marker[7] = {0x80, 0, 0, 0, 0x80, 0, 0};
            std::copy(marker, marker + 7, record.begin() + 42 + 7 * slot);
        }
        record[20] = 3; // slot 0 is track 8
        image.insert(image.end(), record.begin(), record.end());
        document.parts[1].SetName("KEPT");
        document.Decode(image);
        EXPECT_EQ(document.parts[0].beatCount, c.beats) << std::hex << c.field;
        EXPECT_EQ(document.parts[0].tracks[7].channel, 3);
        EXPECT_EQ(document.parts[1].name, "KEPT") << "a part without a record keeps its contents";
    }
}

TEST(Decoder, SongRecords) {
    // Aims the entry of song 99, at 258 + 2 * 99 = 456, at offset 512, where the appended record
    // begins.
    auto decode = [](std::vector<uint8_t> record) {
        std::vector<uint8_t> image(GetInitData().begin(), GetInitData().end());
        image[456] = 0x06;
        image[457] = 0x00;
        image.insert(image.end(), record.begin(), record.end());
        CMmt8Document document;
        document.Decode(image);
        return document.songs[99];
    };
    // The length field is passed apart from the tail, so a record can claim more or fewer bytes
    // than it has.
    auto record = [](uint16_t length, const char* name, const std::vector<uint8_t>& tail) {
        std::vector<uint8_t> r(17 + tail.size());
        r[0] = static_cast<uint8_t>(length);
        r[1] = static_cast<uint8_t>(length >> 8);
        r[2] = 100;
        std::copy_n(name, 14, r.begin() + 3);
        std::copy(tail.begin(), tail.end(), r.begin() + 17);
        return r;
    };
    CMmt8Song two = decode(record(22, "TWO STEPS     ", {5, 255, 7, 1, 0xFF}));
    EXPECT_EQ(two.steps, (std::vector<CMmt8Step>{{5, 255}, {7, 1}}));
    EXPECT_EQ(two.name, "TWO STEPS");
    EXPECT_EQ(two.tempo, 100);

    // Parts are numbered 0 to 99, so the 100 ends the step list and the valid step behind it is
    // not read. Name and tempo are kept.
    CMmt8Song none = decode(record(22, "NAMED         ", {100, 255, 7, 1, 0xFF}));
    EXPECT_TRUE(none.steps.empty());
    EXPECT_EQ(none.name, "NAMED");
    EXPECT_EQ(none.tempo, 100);

    // The song has to equal a fresh one although the tempo byte of the record says 100.
    CMmt8Song empty = decode(record(18, " NO SONG NAME ", {0xFF}));
    EXPECT_EQ(empty, CMmt8Song()) << "the empty record leaves the song cleared";

    // The steps begin at bytes 17, 19 and 21. A length of 20 lets in the step that begins at 19,
    // although its second byte lies beyond, and shuts out the one at 21.
    CMmt8Song unclosed = decode(record(20, "OPEN          ", {1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(unclosed.steps.size(), 2u) << "stops at its length field";

    // 600 bytes would make 300 steps, and neither the claimed length nor the end of the image
    // stops the reading before the limit does.
    std::vector<uint8_t> many(600, 1);
    CMmt8Song capped = decode(record(0xFFFF, "MANY          ", many));
    EXPECT_EQ(capped.steps.size(), 255u) << "stops at 255 steps";
}

TEST(Decoder, NeverReadsOutsideTheImage) {
    // Records that pointers, offsets and lengths lead past the end keep what could be read.
    std::vector<uint8_t> image(GetInitData().begin(), GetInitData().end());
    image[0] = 0x06; // part 0 at 512: its header is cut short
    image[1] = 0x00;
    image[2] = 0xF0; // part 1 far behind the end
    image[3] = 0x00;
    image[258] = 0x06; // song 0 at 512 too, with steps running into the end
    image[259] = 0x00;
    image.insert(image.end(), {0x30, 0x00, 0x00, 0x10, 'C', 'U', 'T'});
    // Cuts the image at each length from the bare system block up to the full seven record bytes,
    // so the record ends within its length, its tempo and its name in turn.
    for (size_t cut = 512; cut <= image.size(); ++cut) {
        CMmt8Document document;
        const std::vector<uint8_t> prefix(image.begin(), image.begin() + static_cast<long>(cut));
        document.Decode(prefix);
        EXPECT_EQ(document.parts[1], CMmt8Part());
    }

    // A track whose events run to the end of the image without an end marker.
    std::vector<uint8_t> open(GetInitData().begin(), GetInitData().end());
    open[0] = 0x06;
    open[1] = 0x00;
    std::vector<uint8_t> record(42, 0);
    record[18] = 0x02;
    // All eight slots point to offset 42, so the tracks read the same bytes.
    for (int slot = 0; slot < 8; ++slot)
        record[2 + 2 * slot] = 42;
    open.insert(open.end(), record.begin(), record.end());
    // Seven bytes make one complete note; the three behind them are too few for a second one and
    // must give no event.
    open.insert(open.end(), {0xBC, 0x00, 0x00, 0x64, 0x00, 0x00, 0x31, 0x3E, 0x64, 0x00});
    CMmt8Document document;
    document.Decode(open);
    EXPECT_EQ(document.parts[0].tracks[0].events.size(), 1u);
    EXPECT_EQ(document.parts[0].beatCount, 1u);
}

TEST(Encoder, AnOversizedBeatCountStaysAPart) {
    // Beat counts only reach this from foreign clipboard data; the part must not vanish.
    CMmt8Document document;
    // Adding 1 to this count in 32 bits would wrap to 0, which the decoder reads as a part of 0
    // beats. The field's largest value is 9999, hence 9998 below.
    document.parts[0].beatCount = 0xFFFFFFFF;
    CMmt8Document decoded;
    decoded.Decode(document.EncodeImage());
    EXPECT_EQ(decoded.parts[0].beatCount, 9998u);
}
