// The byte-order reads and writes, at odd offsets of a small buffer.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "u_ByteOrder.h"

namespace {

// Bytes with a number at the odd offset 1, least significant byte first.
constexpr uint8_t kLittle[] = {0xEE, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0xF0, 0x3F};

TEST(ByteOrder, LittleEndianReadsTheLowByteFirstAtAnyOffset) {
  EXPECT_EQ(ReadLittleEndian<uint16_t>(kLittle + 1), 0x5678u);
  EXPECT_EQ(ReadLittleEndian<uint32_t>(kLittle + 1), 0x12345678u);
  EXPECT_EQ(ReadLittleEndian<char16_t>(kLittle + 3), u'\x1234');
  EXPECT_EQ(ReadLittleEndian<double>(kLittle + 1), std::bit_cast<double>(0x3FF0000012345678ull));
}

TEST(ByteOrder, WritesReadBackInTheirOrder) {
  uint8_t bytes[9] = {};
  WriteLittleEndian<int32_t>(bytes + 1, -2);
  EXPECT_EQ(ReadLittleEndian<int32_t>(bytes + 1), -2);
  EXPECT_EQ(bytes[1], 0xFE);
  EXPECT_EQ(bytes[4], 0xFF);
  WriteHostOrder<uint32_t>(bytes + 5, 0x01020304u);
  EXPECT_EQ(ReadHostOrder<uint32_t>(bytes + 5), 0x01020304u);
  EXPECT_EQ(bytes[5], std::endian::native == std::endian::little ? 0x04 : 0x01);
}

}  // namespace
