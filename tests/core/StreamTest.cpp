/*
 * Tests CStream in both directions: chained puts that store numbers, texts and blobs, and chained
 * gets that load them again. Much of it concerns reading past the end, where the stream goes into
 * a failed state, keeps a message and ignores later gets until SetLoadData gives it new data.
 * Callers can therefore run a whole chain and ask Failed() once.
 */
#include "streams/Stream.h"

#include <gtest/gtest.h>

namespace {

// Takes a plain function pointer, so the lambdas passed in cannot capture anything. Without a
// failure it returns a fixed text that no expected message matches.
std::string OverrunMessage(CStream& stream, void (*get)(CStream&)) {
    get(stream);
    return stream.Failed() ? stream.GetMessage() : "no failure";
}

} // namespace

TEST(Stream, PutsAndGetsLittleEndianValuesTextsAndBlobs) {
    CStream out;
    EXPECT_TRUE(out.IsStoring());
    CByteBuffer blob(reinterpret_cast<const uint8_t*>("\x01\x02\x03"), 3);
    out.PutU8(0x7F).PutU32(0x12345678).PutString("BASS").PutString("").PutBlob(blob);
    const uint8_t expected[] = {0x7F, 0x78, 0x56, 0x34, 0x12, 4, 0, 0, 0, 'B', 'A', 'S',
                                'S',  0,    0,    0,    0,    3, 0, 0, 0, 1,   2,   3};
    // The size must hold before the bytes are compared, as std::equal would otherwise run past the
    // stored data. Texts and blobs carry a four-byte count, so the total is 1 + 4 + 8 + 4 + 7 =
    // 24.
    ASSERT_EQ(out.GetSize(), sizeof expected);
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), out.GetData()));

    CStream in(out.GetData(), out.GetSize());
    EXPECT_FALSE(in.IsStoring());
    uint8_t u8 = 0;
    uint32_t u32 = 0;
    // Filled beforehand, so that reading an empty text has to clear the old contents.
    std::string name = "x", empty = "x";
    CByteBuffer got;
    in.GetU8(u8).GetU32(u32).GetString(name).GetString(empty).GetBlob(got);
    EXPECT_EQ(u8, 0x7F);
    EXPECT_EQ(u32, 0x12345678u);
    EXPECT_EQ(name, "BASS");
    EXPECT_EQ(empty, "");
    EXPECT_EQ(got.GetSize(), 3u);
    EXPECT_EQ(in.GetPosition(), in.GetSize());
}

TEST(Stream, AnEmptyTextMovesByItsCountOnly) {
    const uint8_t bytes[] = {0, 0, 0, 0, 9};
    CStream in(bytes, sizeof bytes);
    std::string text = "old";
    in.GetString(text);
    EXPECT_EQ(text, "");
    EXPECT_EQ(in.GetPosition(), 4u);
}

TEST(Stream, OverrunsFailNamingTheBytesAskedForAndConsumeNothing) {
    const uint8_t threeBytes[] = {1, 2, 3};
    CStream u32Stream(threeBytes, sizeof threeBytes);
    EXPECT_EQ(OverrunMessage(u32Stream,
                             [](CStream& s) {
                                 uint32_t v;
                                 s.GetU32(v);
                             }),
              "CStream::CheckBufferOverrun: buffer overrun, cb=4\n");
    EXPECT_EQ(u32Stream.GetPosition(), 0u);

    const uint8_t longText[] = {200, 0, 0, 0, 'A', 'B'};
    CStream textStream(longText, sizeof longText);
    EXPECT_EQ(OverrunMessage(textStream,
                             [](CStream& s) {
                                 std::string t;
                                 s.GetString(t);
                             }),
              "CStream::CheckBufferOverrun: buffer overrun, cb=200\n");

    // The count is 0xFFFFFFF0. Taken as a signed number it would be -16 and slip below any limit;
    // the message shows it must be handled as unsigned.
    const uint8_t hugeBlob[] = {0xF0, 0xFF, 0xFF, 0xFF};
    CStream blobStream(hugeBlob, sizeof hugeBlob);
    EXPECT_EQ(OverrunMessage(blobStream,
                             [](CStream& s) {
                                 CByteBuffer b;
                                 s.GetBlob(b);
                             }),
              "CStream::CheckBufferOverrun: buffer overrun, cb=4294967280\n");
}

// A chain of gets is checked once at its end: after an overrun nothing more is read.
TEST(Stream, AFailedStreamReadsNothingMoreUntilNewDataAreLoaded) {
    const uint8_t bytes[] = {9, 0, 0, 0, 'A', 7};
    CStream stream(bytes, sizeof bytes);
    std::string text = "old";
    uint8_t after = 0;
    // The count asks for 9 bytes and two are left. One byte could still be read after that, so
    // without the failed state GetU8 would return the 'A'.
    stream.GetString(text).GetU8(after);
    EXPECT_TRUE(stream.Failed());
    EXPECT_EQ(stream.GetMessage(), "CStream::CheckBufferOverrun: buffer overrun, cb=9\n");
    EXPECT_EQ(after, 0) << "the byte after the text is not read";
    // The count itself was consumed; the text behind it was not.
    EXPECT_EQ(stream.GetPosition(), 4u);

    stream.SetLoadData(bytes + 5, 1);
    EXPECT_FALSE(stream.Failed());
    stream.GetU8(after);
    EXPECT_EQ(after, 7);
}

TEST(Stream, SetLoadDataAndRewindReadFromTheStart) {
    CStream stream;
    const uint8_t bytes[] = {5, 6};
    stream.SetLoadData(bytes, 2);
    EXPECT_FALSE(stream.IsStoring());
    uint8_t a = 0, b = 0;
    stream.GetU8(a).GetU8(b);
    // Goes back to the first byte of the same data, so the next get returns 5 again.
    stream.Rewind();
    uint8_t again = 0;
    stream.GetU8(again);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 6);
    EXPECT_EQ(again, 5);
}
