// A record decoded into a tile: position, version, date, type, body and the verdict of the
// record checks; the grid test and the image type of a body.
#include "u_TileRecord.h"

#include <gtest/gtest.h>

#include "CaseName.h"
#include "TileRecords.h"
#include "u_TileImageType.h"

namespace {

using namespace std::string_literals;

// Key and value come from the same tile, while the zoom level is passed beside them because the
// record itself does not hold it.
TTileRecord Decode(uint8_t AZoom, const TTestTile& ATile) {
  return DecodeTileRecord(AZoom, TestTileKey(ATile), TestTileValue(ATile));
}

TEST(TileRecord, DecodesAPlainTileKeysPointAsColumnAndRow) {
  const TTileRecord record = Decode(4, {{5, 3}, "body bytes", 45123.25});
  EXPECT_FALSE(record.Failure);
  EXPECT_FALSE(record.IsMeta);
  // The point's X is the column and its Y the row. The two differ here, so an exchange of them
  // would show.
  EXPECT_EQ(record.Position, (TTilePosition{4, 5, 3}));
  EXPECT_FALSE(record.Versioned);
  EXPECT_EQ(record.Date, 45123.25);
  // The tile above names no type, so this is the one the test helper gives by default.
  EXPECT_EQ(record.ContentType, "image/png");
  EXPECT_TRUE(record.HasBody);
  EXPECT_EQ(record.Body(), "body bytes");
  EXPECT_TRUE(record.IsInGrid());
}

TEST(TileRecord, DecodesAVersionedKeysVersion) {
  // The version has two different bytes, so reading them in the wrong order would give 0x0201.
  // Likewise column 300 does not fit in one byte.
  const TTileRecord record = Decode(9, {{300, 7}, "v", 45000.5, 0x0102});
  EXPECT_FALSE(record.Failure);
  EXPECT_EQ(record.Position, (TTilePosition{9, 300, 7}));
  EXPECT_TRUE(record.Versioned);
  EXPECT_EQ(record.Version, 0x0102);
  EXPECT_FALSE(record.IsMeta);
}

TEST(TileRecord, TellsAMetaRecordFromATile) {
  const auto key = EncodePoint({MetaKeyX, MetaKeyY});
  const TBerkeleyDBMetaValue value(0);
  // The key is copied by its range, not as a C string, because its bytes may include zeros. The
  // value is passed with an explicit length for the same reason.
  const TTileRecord record =
      DecodeTileRecord(3, std::string(key.begin(), key.end()),
                       std::string(reinterpret_cast<const char*>(value.GetData()), 12));
  EXPECT_FALSE(record.Failure);
  EXPECT_TRUE(record.IsMeta);
  EXPECT_FALSE(record.HasBody);
}

TEST(TileRecord, CarriesWhyARecordFailsTheChecks) {
  TTestTile tile{{1, 1}, "body"};
  tile.BadChecksum = true;
  const TTileRecord bad = Decode(2, tile);
  ASSERT_TRUE(bad.Failure);
  EXPECT_EQ(bad.Failure->Kind, "EBerkeleyDBBadValue");
  // Only the start of the message is compared, as the numbers after "0x" depend on the checksums
  // of this value.
  EXPECT_EQ(bad.Failure->Message.rfind("Read value error - bad checksumm: 0x", 0), 0u);
  EXPECT_EQ(bad.Position, (TTilePosition{2, 1, 1}));  // the key still tells where it was
  EXPECT_FALSE(bad.HasBody);

  // The value still carries the bad checksum, yet the failure reported is that of the key, so the
  // key's fault comes first. The message spells the nine bytes in hexadecimal: '1' is 31 and '9'
  // is 39.
  const TTileRecord shortKey = DecodeTileRecord(2, "123456789", TestTileValue(tile));
  ASSERT_TRUE(shortKey.Failure);
  EXPECT_EQ(shortKey.Failure->Message, "Versioned meta-key assign filed: 313233343536373839");
  // The counterpart with the same point and a right checksum: a sound record gives no failure at
  // all.
  EXPECT_EQ(RecordCheckFailure(TestTileKey(tile), TestTileValue({{1, 1}, "body"})), std::nullopt);
}

TEST(TileRecord, AValueOfSizeZeroHasNoBody) {
  // An empty body is no failure. HasBody tells it apart, and Body may still be called and gives an
  // empty text.
  const TTileRecord record = Decode(1, {{0, 1}, ""});
  EXPECT_FALSE(record.Failure);
  EXPECT_FALSE(record.HasBody);
  EXPECT_EQ(record.Body(), "");
}

struct TGridCase {
  const char* Name;
  uint8_t Zoom;
  TPoint Point;
  bool InGrid;
};

class TileGridTest : public ::testing::TestWithParam<TGridCase> {};

TEST_P(TileGridTest, APositionLiesInTheGridOfItsZoomLevel) {
  const TGridCase& c = GetParam();
  // Only the position is filled in, which is enough for the grid test; no key or value has to be
  // decoded for it.
  TTileRecord record;
  record.Position = {c.Zoom, c.Point.X, c.Point.Y};
  EXPECT_EQ(record.IsInGrid(), c.InGrid);
}

// Zoom level z has 2^z columns and rows, counted from 0, so level 2 ends at 3 and a 4 in either
// direction is outside. At level 31 the last index is 2^31 - 1, which is INT32_MAX. At 40 the
// count no longer fits 32 bits, and among 32-bit positions only the negative ones are outside.
INSTANTIATE_TEST_SUITE_P(Cases, TileGridTest,
                         ::testing::Values(TGridCase{"OnlyTileOfZoom0", 0, {0, 0}, true},
                                           TGridCase{"PastZoom0", 0, {1, 0}, false},
                                           TGridCase{"LastOfZoom2", 2, {3, 3}, true},
                                           TGridCase{"ColumnPastZoom2", 2, {4, 0}, false},
                                           TGridCase{"RowPastZoom2", 2, {0, 4}, false},
                                           TGridCase{"Negative", 5, {-1, 0}, false},
                                           TGridCase{
                                               "LastOfZoom31", 31, {INT32_MAX, INT32_MAX}, true},
                                           TGridCase{"NegativeAtZoom40", 40, {0, -1}, false}),
                         TCaseName());

struct TImageCase {
  const char* Name;
  // A std::string and not a C string, because some of the bodies contain zero bytes.
  std::string Body;
  TTileImageType Type;
};

class ImageTypeTest : public ::testing::TestWithParam<TImageCase> {};

TEST_P(ImageTypeTest, IsReadFromTheFirstBytes) {
  EXPECT_EQ(ImageTypeOf(GetParam().Body), GetParam().Type);
}

// The s suffix keeps the bytes after a zero; without it the WebP text would end after "RIFF\x10".
// RIFF alone is not enough: the name at offset 8 decides, so WAVE is unknown. The cut PNG has only
// four of the eight signature bytes and is unknown too.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageTypeTest,
    ::testing::Values(TImageCase{"Png", "\x89PNG\r\n\x1a\n\0\0"s, TTileImageType::Png},
                      TImageCase{"Jpeg", "\xff\xd8\xff\xe0rest", TTileImageType::Jpeg},
                      TImageCase{"Gif87", "GIF87a...", TTileImageType::Gif},
                      TImageCase{"Gif89", "GIF89a...", TTileImageType::Gif},
                      TImageCase{"Webp", "RIFF\x10\0\0\0WEBPVP8 "s, TTileImageType::Webp},
                      TImageCase{"RiffOfAnotherKind", "RIFF\x10\0\0\0WAVE"s,
                                 TTileImageType::Unknown},
                      TImageCase{"ShortRiff", "RIFF", TTileImageType::Unknown},
                      TImageCase{"CutPng", "\x89PNG", TTileImageType::Unknown},
                      TImageCase{"Empty", "", TTileImageType::Unknown}),
    TCaseName());

}  // namespace
