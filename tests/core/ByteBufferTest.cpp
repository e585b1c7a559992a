#include "streams/ByteBuffer.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ByteBuffer, GrowsBy255WhileSmallAndByAQuarterAfterwards) {
    struct Case {
        uint32_t initialSize; // bytes appended first, in one write of that size
        uint32_t append;
        uint32_t expectedCapacity;
    };
    const Case cases[] = {
        {0, 10, 255},          // a first write gets a 255-byte block
        {0, 5000, 5000},       // a large first write gets exactly what it needs
        {1020, 1, 1020 + 255}, // at exactly 1020 the 255 step still applies
        {2000, 1, 2000 + 755}, // above it: a quarter plus 255
    };
    for (const Case& c : cases) {
        CByteBuffer buffer;
        std::vector<uint8_t> bytes(std::max(c.initialSize, c.append), 0xAB);
        ASSERT_TRUE(buffer.Write(bytes.data(), c.initialSize));
        if (c.initialSize != 0) {
            ASSERT_EQ(buffer.GetCapacity(), c.initialSize);
        }
        ASSERT_TRUE(buffer.Write(bytes.data(), c.append));
        EXPECT_EQ(buffer.GetCapacity(), c.expectedCapacity) << "after " << c.initialSize;
        EXPECT_EQ(buffer.GetSize(), c.initialSize + c.append);
    }
}

TEST(ByteBuffer, SetEmptyKeepsTheBlockAndFreeReleasesIt) {
    CByteBuffer buffer;
    const uint8_t bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    buffer.Write(bytes, 10);
    const uint8_t* block = buffer.GetData();
    buffer.SetEmpty();
    buffer.Write(bytes, 10);
    EXPECT_EQ(buffer.GetData(), block);
    EXPECT_EQ(buffer.GetCapacity(), 255u);
    EXPECT_EQ(buffer.GetData()[9], 10);
    buffer.Free();
    EXPECT_EQ(buffer.GetData(), nullptr);
    EXPECT_EQ(buffer.GetCapacity(), 0u);
    EXPECT_EQ(buffer.GetSize(), 0u);
    EXPECT_TRUE(buffer.Write(bytes, 0));
    EXPECT_EQ(buffer.GetData(), nullptr);
}
