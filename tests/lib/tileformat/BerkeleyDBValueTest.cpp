/*
 * Checks the CRC-32 routine, the reader of tile values and the function that builds them. A tile
 * value has 20 fixed bytes (magic, checksum, TileSize, TileDate), two zero-terminated UTF-16 texts
 * and then the body. The reader tests these in a fixed order: length, magic, checksum, then the
 * fields and texts. A test aimed at a later step must therefore repair the checksum after changing
 * bytes, or the earlier step answers first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CRC32.h"
#include "ScrubTestSupport.h"
#include "u_BerkeleyDBValue.h"

namespace {

// The smallest well-formed tile value: empty texts, TileSize 0, TileDate 0.0.
const char* kSmallestValue = "544c44035618ae7b00000000000000000000000000000000";

TEST(CalcCRC32, KnownAnswers) {
  // No bytes give 0, and the null pointer is allowed because the length is 0.
  EXPECT_EQ(CalcCRC32(nullptr, 0), 0u);
  // The standard check value of CRC-32 (IEEE 802.3).
  EXPECT_EQ(CalcCRC32("123456789", 9), 0xCBF43926u);
  // The CRC of one zero byte, as zlib's crc32 gives it.
  const uint8_t zero = 0;
  EXPECT_EQ(CalcCRC32(&zero, 1), 0xD202EF8Du);
  // The tile value and meta value examples carry their checksums.
  TBytes tile = FromHex(kSmallestValue);
  // The stored checksum was computed with its own field at zero, so the field is cleared first.
  // Its bytes 56 18 ae 7b, low byte first, are the 0x7BAE1856 expected below.
  SetField<uint32_t>(tile, 4, 0);
  EXPECT_EQ(CalcCRC32(tile.data(), tile.size()), 0x7BAE1856u);
  const TBytes meta = FromHex("4d4944010000000000000000");
  EXPECT_EQ(CalcCRC32(meta.data(), meta.size()), 0xF836E482u);
}

TEST(CalcCRC32, ZeroedFieldLeavesTheBytesAlone) {
  const TBytes value = FromHex(kSmallestValue);
  const TBytes copy = value;
  // Gives the same result as clearing the field by hand, but must not write to the input, which
  // may belong to a caller.
  EXPECT_EQ(CalcCRC32ZeroedField(value.data(), value.size(), 4), 0x7BAE1856u);
  EXPECT_EQ(value, copy);
}

class TileValueTest : public ::testing::Test {
 protected:
  // Returns "" when the reader accepts Value, else "[kind] message".
  std::string Check() const {
    return Outcome([this] {
      TBerkeleyDBValue reader(Value.data(), static_cast<int32_t>(Value.size()), false);
    });
  }

  // GoogleTest makes a new fixture for each test, so changes to Value do not carry over.
  TBytes Value = FromHex(kSmallestValue);
};

TEST_F(TileValueTest, AcceptsTheSmallestValue) {
  const TBerkeleyDBValue reader(Value.data(), static_cast<int32_t>(Value.size()), false);
  EXPECT_EQ(reader.GetTileSize(), 0);
  EXPECT_EQ(reader.GetTileDate(), 0.0);
  EXPECT_EQ(reader.GetTileText1(), u"");
  EXPECT_EQ(reader.GetTileText2(), u"");
  // Without a body the pointer is null, not the address just past the texts.
  EXPECT_EQ(reader.GetTileBody(), nullptr);
  EXPECT_EQ(reader.GetData(), Value.data());
  EXPECT_EQ(reader.GetSize(), 24);
}

TEST_F(TileValueTest, ReadsTextsAndFindsTheBody) {
  Value = TileValue(5, u"image/png", u"\u00e9t\u00e9");
  const TBerkeleyDBValue reader(Value.data(), static_cast<int32_t>(Value.size()), false);
  EXPECT_EQ(reader.GetTileText1(), u"image/png");
  EXPECT_EQ(reader.GetTileText2(), u"\u00e9t\u00e9");
  EXPECT_EQ(reader.GetTileSize(), 5);
  EXPECT_EQ(reader.GetTileDate(), 45000.5);
  ASSERT_NE(reader.GetTileBody(), nullptr);
  // The texts take 10 and 4 characters with their zeros, so the body starts at 20 + 20 + 8 = 48
  // and runs to the end of the 53 bytes.
  EXPECT_EQ(reader.GetTileBody(), Value.data() + Value.size() - 5);
  EXPECT_EQ(reader.GetTileBody()[0], 1);
}

TEST_F(TileValueTest, BadMagicShowsTheBytesAsANumber) {
  Value[0] = 0x4D;
  // The magic is printed as a little-endian number, so the changed first byte 4D appears last.
  EXPECT_EQ(Check(), "[EBerkeleyDBBadValue] Read value error - bad magic: 0x03444C4D");
}

TEST_F(TileValueTest, AnyChangedByteAfterTheMagicFailsTheChecksum) {
  Value = TileValue(8);
  const TBytes good = Value;
  const uint32_t stored = CalcCRC32ZeroedField(good.data(), good.size(), 4);
  char expected[80];
  std::snprintf(expected, sizeof expected,
                "[EBerkeleyDBBadValue] Read value error - bad checksumm: 0x%08X", stored);
  // Starts at 8 because a change in bytes 0 to 3 fails the magic test, and one in bytes 4 to 7
  // would alter the stored checksum that the message shows. The loop runs through the body too, so
  // the checksum covers it.
  for (size_t offset = 8; offset < good.size(); ++offset) {
    Value = good;
    FlipByte(Value, offset);
    EXPECT_EQ(Check(), expected) << "offset " << offset;
  }
  Value = FromHex(kSmallestValue);
  // Byte 23 belongs to the zero that ends TileText2. The checksum error is still expected, so the
  // texts are looked at later.
  Value[23] = 1;
  EXPECT_EQ(Check(), "[EBerkeleyDBBadValue] Read value error - bad checksumm: 0x7BAE1856");
}

TEST_F(TileValueTest, ChecksumMatchesButAFieldIsBad) {
  struct TCase {
    size_t Offset;
    TBytes Bytes;
    const char* Outcome;
  };
  // TileSize is limited to 2147483647: 00000080 is 2147483648, the first value refused, while
  // ffffff7f is accepted. A TileDate of NaN is refused whatever its sign or payload in these
  // cases, but both infinities pass.
  const TCase cases[] = {
      {8, FromHex("ffffffff"), "[EBerkeleyDBBadValue] Read value error - bad TileSize: 4294967295"},
      {8, FromHex("00000080"), "[EBerkeleyDBBadValue] Read value error - bad TileSize: 2147483648"},
      {12, FromHex("000000000000f87f"),
       "[EBerkeleyDBBadValue] Read value error - bad TileDate: NaN"},
      {12, FromHex("010000000000f0ff"),
       "[EBerkeleyDBBadValue] Read value error - bad TileDate: NaN"},
      {12, FromHex("000000000000f07f"), ""},  // positive infinity
      {12, FromHex("000000000000f0ff"), ""},  // negative infinity
      {8, FromHex("ffffff7f"), ""},           // TileSize far beyond the body
  };
  for (const auto& c : cases) {
    Value = FromHex(kSmallestValue);
    std::copy(c.Bytes.begin(), c.Bytes.end(), Value.begin() + static_cast<ptrdiff_t>(c.Offset));
    // Without this each bad field would be reported as a bad checksum.
    FixChecksum(Value);
    EXPECT_EQ(Check(), c.Outcome) << Hex(c.Bytes);
  }
}

TEST_F(TileValueTest, MagicIsTestedBeforeTheChecksum) {
  // Byte 0 spoils the magic and byte 10 the checksum, and only the magic may be reported.
  Value[0] = 0;
  Value[10] = 1;
  EXPECT_EQ(Check(), "[EBerkeleyDBBadValue] Read value error - bad magic: 0x03444C00");
}

TEST_F(TileValueTest, NeverReadsPastTheValue) {
  struct TCase {
    TBytes Bytes;
    const char* Outcome;
  };
  const TBytes fixed = FromHex("544c44030000000000000000000000000000000000");  // 21 bytes
  // Puts the given text bytes after the 20 fixed ones and sets a matching checksum, so that the
  // search for the ending zeros is reached.
  auto withTexts = [](const char* AHex) {
    TBytes bytes = Concat(FromHex("544c440300000000000000000000000000000000"), FromHex(AHex));
    FixChecksum(bytes);
    return bytes;
  };
  // The 19-byte value is one short of the fixed part. With exactly 20 bytes the length passes and
  // the missing text is reported. In "410042" a whole character is followed by half of one, which
  // must not be read as two bytes. The last case has one byte beyond both empty texts and is
  // accepted.
  const TCase cases[] = {
      {{}, "[EBerkeleyDBBadValue] Read value error - too short: 0 bytes"},
      {FromHex("544c44"), "[EBerkeleyDBBadValue] Read value error - too short: 3 bytes"},
      {FromHex("544c4403000000"), "[EBerkeleyDBBadValue] Read value error - too short: 7 bytes"},
      {TBytes(fixed.begin(), fixed.begin() + 19),
       "[EBerkeleyDBBadValue] Read value error - too short: 19 bytes"},
      {withTexts(""), "[EBerkeleyDBBadValue] Read value error - TileText1 not terminated"},
      {withTexts("41"), "[EBerkeleyDBBadValue] Read value error - TileText1 not terminated"},
      {withTexts("410042"), "[EBerkeleyDBBadValue] Read value error - TileText1 not terminated"},
      {withTexts("0000"), "[EBerkeleyDBBadValue] Read value error - TileText2 not terminated"},
      {withTexts("000041004200"),
       "[EBerkeleyDBBadValue] Read value error - TileText2 not terminated"},
      {withTexts("0000000000"), ""},
  };
  for (const auto& c : cases) {
    // An exact-size copy, so that the sanitizer build sees any read past the end.
    const auto bytes = std::make_unique<uint8_t[]>(c.Bytes.size());
    std::copy(c.Bytes.begin(), c.Bytes.end(), bytes.get());
    EXPECT_EQ(Outcome([&] {
                TBerkeleyDBValue reader(bytes.get(), static_cast<int32_t>(c.Bytes.size()), false);
              }),
              c.Outcome)
        << Hex(c.Bytes);
  }
}

TEST_F(TileValueTest, LeavesTheCallersBytesUnchanged) {
  Value = TileValue(3);
  const TBytes copy = Value;
  const TBerkeleyDBValue reader(Value.data(), static_cast<int32_t>(Value.size()), false);
  // The checksum is taken with its field as zero, and this shows that the reader does not clear it
  // in the caller's buffer.
  EXPECT_EQ(Value, copy);
  FlipByte(Value, 30);
  EXPECT_NE(Check(), "");
}

// Owned bytes go with the reader, also when the constructor raises (sanitizer build).
TEST_F(TileValueTest, OwnedBytesAreFreedAlsoWhenTheReaderRaises) {
  auto owned = std::make_unique<uint8_t[]>(Value.size());
  std::copy(Value.begin(), Value.end(), owned.get());
  owned[0] = 0;
  const auto size = static_cast<int32_t>(Value.size());
  // C++ does not run the destructor of an object whose constructor throws, so the bytes have to be
  // freed in some other way. After release() the test no longer owns them.
  EXPECT_NE(Outcome([&] { TBerkeleyDBValue reader(owned.release(), size, true); }), "");
}

TEST(MakeTileValue, BuildsWhatTheReaderAccepts) {
  const TBytes body = {9, 8, 7};
  const TBytes value = MakeTileValue(3, 1.25, u"a", u"bc", body.data(), body.size());
  // Each text counts its ending zero: "a" takes 4 bytes and "bc" takes 6, so the whole value has
  // 33.
  EXPECT_EQ(value.size(), 20u + 4 + 6 + 3);
  const TBerkeleyDBValue reader(value.data(), static_cast<int32_t>(value.size()), false);
  EXPECT_EQ(reader.GetTileText1(), u"a");
  EXPECT_EQ(reader.GetTileText2(), u"bc");
  EXPECT_EQ(reader.GetTileDate(), 1.25);
  EXPECT_EQ(TBytes(reader.GetTileBody(), reader.GetTileBody() + 3), body);
}

}  // namespace
