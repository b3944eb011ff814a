/*
 * Checks that Buffer appends bytes, strings and other buffers in order, and that indexed writes
 * and clear show through get and size.
 */
#include <gtest/gtest.h>

#include "data/buffer.hpp"

TEST(Buffer, PushesBytesStringsAndBuffers)
{
    Buffer b;
    EXPECT_EQ(b.size(), 0);
    b.push(std::uint8_t(0x41));
    b.push(std::string("B\0C", 3));  // the whole string, zero byte included
    ASSERT_EQ(b.size(), 4);
    EXPECT_EQ(b.get(1), 'B');
    EXPECT_EQ(b.get(2), 0);
    EXPECT_EQ(b.get(3), 'C');

    Buffer c;
    c.push(b);
    EXPECT_EQ(c.bytes(), b.bytes());
}

TEST(Buffer, PushOntoItselfDoubles)
{
    Buffer b;
    // Distinct values, so a misplaced byte in either half shows.
    for (int i = 0; i < 100; ++i) b.push(std::uint8_t(i));
    // Source and destination are one object: its growth must not disturb the 100 bytes being
    // copied.
    b.push(b);
    ASSERT_EQ(b.size(), 200);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(b.get(i), i);
        EXPECT_EQ(b.get(100 + i), i);
    }
}

TEST(Buffer, IndexWritesAndClearEmpties)
{
    Buffer b;
    b.push(std::string("abc"));
    b[2] = 0xFF;
    // Reads back as 255; a signed byte would give -1.
    EXPECT_EQ(b.get(2), 0xFF);
    b.clear();
    EXPECT_EQ(b.size(), 0);
}
