/*
 * Checks the two kinds of meta value and the zlib envelope that may surround the versioned kind. A
 * plain meta value is a twelve-byte record of magic, checksum and number. A versioned one has a
 * ten-byte header followed by elements of varying length, and the reader takes it bare or
 * enveloped, inflating it first if needed. Bad input is built by helpers, run through the reader,
 * and compared as text with the exception that comes out.
 */
#include <gtest/gtest.h>

#include "ScrubTestSupport.h"
#include "u_BerkeleyDBValue.h"
#include "u_BerkeleyDBValueZlib.h"
#include "u_ByteOrder.h"

namespace {

// Four bytes of magic, then the checksum 0xF836E482 with its low byte first, then the number 0.
// The checksum is taken over the record with its own field set to zero.
const char* kMetaValueOfZero = "4d49440182e436f800000000";

// Folds the three results of Assign into one string: "" when accepted, "[Exception] refused" when
// it returns false, and the reader's own exception when it raises.
std::string CheckMeta(const TBytes& AValue) {
  return Outcome([&] {
    TBerkeleyDBMetaValue meta(0);
    if (!meta.Assign(AValue.data(), static_cast<int32_t>(AValue.size()), false))
      throw Exception("refused");
  });
}

std::string CheckVersioned(const TBytes& AValue) {
  // An exact-size copy, so that the sanitizer build sees any read past the end.
  const auto bytes = std::make_unique<uint8_t[]>(AValue.size());
  std::copy(AValue.begin(), AValue.end(), bytes.get());
  return Outcome([&] {
    TBerkeleyDBVersionedMetaValue value(bytes.get(), static_cast<int32_t>(AValue.size()), false);
  });
}

// An empty result can mean failure or a stream of no bytes, so tests that need data assert that it
// is not empty.
TBytes Inflated(const uint8_t* AData, int32_t ASize) {
  TZBuffer buffer;
  if (!DecompressWithHeader(AData, ASize, buffer)) return {};
  return TBytes(buffer.Data.get(), buffer.Data.get() + buffer.Size);
}

const TVersionedMetaValueElement kFirst{1, 2, 1234, 45000.25, 7, u"first", u"a"};
// Together the three samples cover an empty text in either place, a TileSize of 0 and a negative
// ElementNumber.
const TVersionedMetaValueElement kSecond{3, 4, 0, 45001.5, -8, u"second element", u""};
const TVersionedMetaValueElement kThird{5, 6, 99, 0.0, 9, u"", u"third"};

void ExpectElement(const IBerkeleyDBVersionedMetaValueElementPtr& AActual,
                   const TVersionedMetaValueElement& AExpected) {
  // A failed ASSERT leaves just this helper, not the calling test. It is here to keep the lines
  // below from using a null pointer.
  ASSERT_TRUE(AActual);
  EXPECT_EQ(AActual->GetElementWord1(), AExpected.ElementWord1);
  EXPECT_EQ(AActual->GetElementWord2(), AExpected.ElementWord2);
  EXPECT_EQ(AActual->GetTileSize(), AExpected.TileSize);
  EXPECT_EQ(AActual->GetTileDate(), AExpected.TileDate);
  EXPECT_EQ(AActual->GetElementNumber(), AExpected.ElementNumber);
  EXPECT_EQ(AActual->GetTileText1(), AExpected.TileText1);
  EXPECT_EQ(AActual->GetTileText2(), AExpected.TileText2);
}

TEST(BerkeleyDBMetaValue, TheExampleIsTheValueOfNumberZero) {
  const TBerkeleyDBMetaValue built(0);
  EXPECT_EQ(Hex(TBytes(built.GetData(), built.GetData() + built.GetSize())), kMetaValueOfZero);
  const TBytes example = FromHex(kMetaValueOfZero);
  // Starts from 5 so that the 0 expected below can come only from the assigned bytes.
  TBerkeleyDBMetaValue read(5);
  EXPECT_TRUE(read.Assign(example.data(), 12, false));
  EXPECT_EQ(read.GetMetaNumber(), 0);
  EXPECT_EQ(read.GetData(), example.data());
}

TEST(BerkeleyDBMetaValue, SetMetaNumberRoundTrips) {
  TBerkeleyDBMetaValue meta(0);
  meta.SetMetaNumber(-5);
  const TBytes bytes(meta.GetData(), meta.GetData() + meta.GetSize());
  // Acceptance here shows that SetMetaNumber also renews the checksum, since a stale one would
  // raise.
  EXPECT_EQ(CheckMeta(bytes), "");
  TBerkeleyDBMetaValue read(0);
  ASSERT_TRUE(read.Assign(bytes.data(), 12, false));
  EXPECT_EQ(read.GetMetaNumber(), -5);
}

TEST(BerkeleyDBMetaValue, Failures) {
  struct TCase {
    const char* Hex;
    const char* Outcome;
  };
  // A wrong magic is a quiet refusal, even at 11 bytes, while the right magic with a wrong length
  // raises. Three bytes are too few to hold a magic, so they raise for their size.
  const TCase cases[] = {
      // The message shows the checksum computed over the changed record.
      {"4d49440182e436f800000001",
       "[EBerkeleyDBBadValue] Read meta-value error - bad checksumm: 0x"},
      {"4e49440182e436f800000000", "[Exception] refused"},
      {"4e4944", "[EBerkeleyDBBadValue] Read meta-value error - bad size: 3"},
      {"4e49440182e436f8000000", "[Exception] refused"},
      {"4d49440182e436f8000000", "[EBerkeleyDBBadValue] Read meta-value error - bad size: 11"},
      {"4d49440182e436f80000000000", "[EBerkeleyDBBadValue] Read meta-value error - bad size: 13"},
  };
  for (const auto& c : cases) {
    // Compares only the start of the message, because the checksum case leaves its digits open.
    // They are checked below.
    EXPECT_EQ(CheckMeta(FromHex(c.Hex)).substr(0, std::strlen(c.Outcome)), c.Outcome) << c.Hex;
  }
  // The same record as the first case but with its checksum field zeroed, which is the form the
  // checksum is computed over.
  TBytes changed = FromHex("4d4944010000000000000001");
  const uint32_t computed = CalcCRC32(changed.data(), changed.size());
  char expected[80];
  std::snprintf(expected, sizeof expected,
                "[EBerkeleyDBBadValue] Read meta-value error - bad checksumm: 0x%08X", computed);
  // The computed checksum must differ from the stored one, or the last check could not tell which
  // of them the message shows.
  EXPECT_NE(computed, 0xF836E482u);
  EXPECT_EQ(CheckMeta(FromHex("4d49440182e436f800000001")), expected);
}

TEST(BerkeleyDBMetaValue, NoNumberWithoutARecord) {
  const TBytes wrong = FromHex("4e49440182e436f800000000");
  TBerkeleyDBMetaValue meta(3);
  EXPECT_FALSE(meta.Assign(wrong.data(), 12, false));
  // Unlike a key, which keeps its old bytes after a refused Assign, the meta value loses its
  // record: the former 3 is gone and -1 is returned.
  EXPECT_EQ(meta.GetMetaNumber(), -1);
}

TEST(BerkeleyDBVersionedMetaValue, EmptyListPlainAndEnveloped) {
  const TBytes plain = PlainVersioned(0);
  EXPECT_EQ(plain.size(), 10u);
  for (const TBytes& value : {plain, Envelope(plain)}) {
    const TBerkeleyDBVersionedMetaValue read(value.data(), static_cast<int32_t>(value.size()),
                                             false);
    EXPECT_EQ(read.GetElementCount(), 0);
  }
}

// The second element can be found only by measuring the first. "first" and "a" take 6 and 2
// characters with their ending zeros, so that element has 20 + 12 + 4 = 36 bytes.
TEST(BerkeleyDBVersionedMetaValue, ReadsElementsOfDifferentLengthsInPlace) {
  const TBytes plain = PlainVersioned(2, Concat(ElementBytes(kFirst), ElementBytes(kSecond)));
  for (const TBytes& value : {plain, Envelope(plain)}) {
    const TBerkeleyDBVersionedMetaValue read(value.data(), static_cast<int32_t>(value.size()),
                                             false);
    ASSERT_EQ(read.GetElementCount(), 2);
    ExpectElement(read.GetElement(0), kFirst);
    ExpectElement(read.GetElement(1), kSecond);
    EXPECT_EQ(read.GetElement(0)->GetSize(), 20 + 2 * 6 + 2 * 2);
  }
}

TEST(BerkeleyDBVersionedMetaValue, Failures) {
  struct TCase {
    const char* Name;
    TBytes Value;
    const char* Outcome;
  };
  TVersionedMetaValueElement negative = kFirst;
  negative.TileSize = -1;
  TVersionedMetaValueElement nan = kFirst;
  nan.TileDate = std::numeric_limits<double>::quiet_NaN();
  TBytes badMagic = PlainVersioned(0);
  badMagic[3] = 2;
  // Carries two faults, a negative TileSize and a damaged checksum. The checksum message is
  // expected, which fixes the order: checksum before elements.
  TBytes badChecksum = PlainVersioned(1, ElementBytes(negative));
  FlipByte(badChecksum, 5);
  TBytes corrupt = Envelope(PlainVersioned(1, ElementBytes(kFirst)));
  corrupt[8] ^= 0xFF;  // the zlib header
  // A valid stream that inflates to nothing. The reader then reports the envelope's own first
  // bytes, 5a 56 41 4c, as a bad magic, just as it does for an envelope with no stream at all.
  const TBytes emptyStream = Envelope({});
  const TBytes first = ElementBytes(kFirst);
  // The element cases can reach the element checks only because PlainVersioned stores a checksum
  // that matches the faulty bytes. The 25-byte cut leaves the 20 fixed bytes and two and a half
  // characters of the first text.
  const TCase cases[] = {
      {"bad magic", badMagic,
       "[EBerkeleyDBBadValue] Read versioned meta-value error - bad magic: 0x0249564D"},
      {"envelope of 8 bytes", FromHex("5a56414c0a000000"),
       "[EBerkeleyDBBadValue] Read versioned meta-value error - bad magic: 0x4C41565A"},
      {"stream of no bytes", emptyStream,
       "[EBerkeleyDBBadValue] Read versioned meta-value error - bad magic: 0x4C41565A"},
      {"corrupt stream", corrupt, "[EZDecompressionError] Data error"},
      {"checksum before elements", badChecksum,
       "[EBerkeleyDBBadValue] Read versioned meta-value error - bad checksumm: 0x"},
      {"negative TileSize", PlainVersioned(1, ElementBytes(negative)),
       "[EBerkeleyDBBadValue] Read meta-value element error - bad TileSize: -1"},
      {"NaN TileDate", PlainVersioned(1, ElementBytes(nan)),
       "[EBerkeleyDBBadValue] Read meta-value element error - bad TileDate: NaN"},
      {"too short", FromHex("4d564901"),
       "[EBerkeleyDBBadValue] Read versioned meta-value error - too short: 4 bytes"},
      {"count past the end", PlainVersioned(2, first),
       "[EBerkeleyDBBadValue] Read versioned meta-value error - ElementCount 2 points past the "
       "end"},
      {"element cut short", PlainVersioned(1, TBytes(first.begin(), first.begin() + 12)),
       "[EBerkeleyDBBadValue] Read meta-value element error - too short: 12 bytes"},
      {"text without its zero", PlainVersioned(1, TBytes(first.begin(), first.end() - 2)),
       "[EBerkeleyDBBadValue] Read meta-value element error - TileText2 not terminated"},
      {"first text without its zero", PlainVersioned(1, TBytes(first.begin(), first.begin() + 25)),
       "[EBerkeleyDBBadValue] Read meta-value element error - TileText1 not terminated"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckVersioned(c.Value).substr(0, std::strlen(c.Outcome)), c.Outcome) << c.Name;
  }
}

TEST(BerkeleyDBVersionedMetaValue, ChecksumMessageShowsTheStoredChecksum) {
  TBytes value = PlainVersioned(0);
  // This message shows the checksum stored in the value, whereas the plain meta value reports the
  // computed one.
  SetField<uint32_t>(value, 4, 0x01020304);
  EXPECT_EQ(CheckVersioned(value),
            "[EBerkeleyDBBadValue] Read versioned meta-value error - bad checksumm: 0x01020304");
}

// Deleting does not keep the order. Removing index 0 from first, second, third leaves third,
// second, so an index held by a caller may mean another element afterwards. Removing the last
// index just shortens the list.
TEST(BerkeleyDBVersionedMetaValue, DeleteMovesTheLastElementIntoPlace) {
  TBerkeleyDBVersionedMetaValue value;
  for (const auto& e : {kFirst, kSecond, kThird}) {
    value.AddElement(std::make_shared<TBerkeleyDBVersionedMetaValueElement>(e));
  }
  value.DeleteElement(0);
  ASSERT_EQ(value.GetElementCount(), 2);
  ExpectElement(value.GetElement(0), kThird);
  ExpectElement(value.GetElement(1), kSecond);
  value.DeleteElement(1);
  ASSERT_EQ(value.GetElementCount(), 1);
  ExpectElement(value.GetElement(0), kThird);
  value.SetElement(0, std::make_shared<TBerkeleyDBVersionedMetaValueElement>(kFirst));
  ExpectElement(value.GetElement(0), kFirst);
  // Index 1 equals the count and is the first one out of range. The 47 characters end at the
  // opening bracket, leaving out the details that follow.
  EXPECT_EQ(Outcome([&] { value.GetElement(1); }).substr(0, 47),
            "[EAssertionFailed] Element index out of range (");
}

TEST(BerkeleyDBVersionedMetaValue, AddElementWritesACheckedEnvelope) {
  TBerkeleyDBVersionedMetaValue value;
  // AddElement returns the new count, not the index of the added element.
  EXPECT_EQ(value.AddElement(std::make_shared<TBerkeleyDBVersionedMetaValueElement>(kFirst)), 1);
  EXPECT_EQ(value.AddElement(std::make_shared<TBerkeleyDBVersionedMetaValueElement>(kSecond)), 2);
  ASSERT_GT(value.GetSize(), 8);
  EXPECT_EQ(Hex(TBytes(value.GetData(), value.GetData() + 4)), "5a56414c");
  // The checksum belongs to the inflated bytes, so the envelope has to be opened before it can be
  // compared.
  const TBytes plain = Inflated(value.GetData(), value.GetSize());
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(CalcCRC32ZeroedField(plain.data(), plain.size(), 4),
            ReadLittleEndian<uint32_t>(plain.data() + 4));
  const TBytes envelope(value.GetData(), value.GetData() + value.GetSize());
  TBerkeleyDBVersionedMetaValue read(envelope.data(), static_cast<int32_t>(envelope.size()), false);
  ASSERT_EQ(read.GetElementCount(), 2);
  ExpectElement(read.GetElement(0), kFirst);
  ExpectElement(read.GetElement(1), kSecond);
}

// The sanitizer build checks that enveloped bytes given as owned are freed once.
TEST(BerkeleyDBVersionedMetaValue, OwnedEnvelopeIsFreedOnceInflated) {
  const TBytes envelope = Envelope(PlainVersioned(1, ElementBytes(kThird)));
  auto* owned = new uint8_t[envelope.size()];
  std::copy(envelope.begin(), envelope.end(), owned);
  // Passing true hands the buffer over, so this test must not delete it. The elements are read
  // after inflation and must not depend on the enveloped bytes.
  const TBerkeleyDBVersionedMetaValue read(owned, static_cast<int32_t>(envelope.size()), true);
  ASSERT_EQ(read.GetElementCount(), 1);
  ExpectElement(read.GetElement(0), kThird);
}

TEST(ZlibEnvelope, LayoutAndRoundTrip) {
  const TBytes plain = PlainVersioned(1, ElementBytes(kSecond));
  const TBytes envelope = Envelope(plain);
  EXPECT_EQ(Hex(TBytes(envelope.begin(), envelope.begin() + 4)), "5a56414c");
  // Bytes 4 to 7 hold the size before compression, low byte first, and the zlib stream starts at
  // byte 8.
  EXPECT_EQ(ReadLittleEndian<int32_t>(envelope.data() + 4), static_cast<int32_t>(plain.size()));
  EXPECT_EQ(Inflated(envelope.data(), static_cast<int32_t>(envelope.size())), plain);
}

TEST(ZlibEnvelope, SizeFieldIsOnlyAGuess) {
  const TBytes plain(100000, 'q');
  // The stream alone decides the length of the result. A field of 0, -7 or 1 is too small for the
  // 100000 bytes and 2000000000 is far too large, yet all of them must give the same output.
  for (const int32_t field : {0, -7, 1, 2000000000}) {
    TBytes envelope = Envelope(plain);
    SetField(envelope, 4, field);
    EXPECT_EQ(Inflated(envelope.data(), static_cast<int32_t>(envelope.size())), plain) << field;
  }
}

// A truncated stream is not an error: DecompressWithHeader succeeds and gives the leading part of
// the data. Its success therefore does not prove that the data is complete.
TEST(ZlibEnvelope, StreamCutShortYieldsWhatWasInflated) {
  TBytes plain(5000);
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * i % 251);
  const TBytes envelope = Envelope(plain);
  const TBytes cut(envelope.begin(),
                   envelope.begin() + static_cast<ptrdiff_t>(envelope.size() / 2));
  const TBytes got = Inflated(cut.data(), static_cast<int32_t>(cut.size()));
  ASSERT_FALSE(got.empty());
  ASSERT_LT(got.size(), plain.size());
  EXPECT_TRUE(std::equal(got.begin(), got.end(), plain.begin()));
}

TEST(ZlibEnvelope, StreamThatNeedsADictionaryFails) {
  // zlib reports the need for a dictionary with the positive code 2, so testing for negative codes
  // alone would miss this failure.
  EXPECT_EQ(CheckVersioned(DictionaryEnvelope()), "[EZDecompressionError] Need dictionary");
}

TEST(ZlibEnvelope, MessagesByCode) {
  const std::pair<int, const char*> cases[] = {
      {2, "Need dictionary"},      {1, "Stream end"},    {0, "OK"},
      {-1, "File error"},          {-2, "Stream error"}, {-3, "Data error"},
      {-4, "Insufficient memory"}, {-5, "Buffer error"}, {-6, "Incompatible version"},
  };
  for (const auto& [code, message] : cases) {
    EXPECT_STREQ(ZLibErrorMessage(code), message);
    const EZDecompressionError error(code);
    // The exception keeps the numeric zlib code next to the text made from it.
    EXPECT_EQ(error.Code(), code);
    EXPECT_STREQ(error.KindName(), "EZDecompressionError");
  }
  EXPECT_STREQ(EZCompressionError(-2).KindName(), "EZCompressionError");
}

}  // namespace
