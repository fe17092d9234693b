/*
 * Checks how a tile position becomes a Berkeley DB key and back, for a plain key of eight bytes
 * and a versioned one of ten. Free functions convert between point and bytes, while the key
 * classes wrap a buffer that they either borrow or own, as the last argument says. Assign swaps in
 * a new buffer and answers false for a null pointer or a wrong size; the constructor turns that
 * refusal into an assertion failure.
 */
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "ScrubTestSupport.h"
#include "u_BerkeleyDBKey.h"

namespace {

struct TPointCase {
  TPoint Point;
  // Bits of X take the even places and bits of Y the odd ones, with the most significant byte
  // first. For {5, 3}, X = 101 gives 1 + 16 and Y = 11 gives 2 + 8, together 27 or 0x1b.
  const char* Hex;
};

// The examples of the key format.
const TPointCase kPointCases[] = {
    {{0, 0}, "0000000000000000"}, {{1, 0}, "0000000000000001"},   {{0, 1}, "0000000000000002"},
    {{5, 3}, "000000000000001b"}, {{-1, -1}, "ffffffffffffffff"}, {{-2, 7}, "555555555555557e"},
};

TEST(BerkeleyDBKey, EncodesAndDecodesTheExamplePoints) {
  for (const auto& c : kPointCases) {
    SCOPED_TRACE(c.Hex);
    EXPECT_EQ(Hex(PlainKey(c.Point)), c.Hex);
    const TBytes bytes = FromHex(c.Hex);
    EXPECT_EQ(DecodePoint(bytes.data()), c.Point);
    const TBerkeleyDBKey key(bytes.data(), 8, false);
    EXPECT_EQ(key.GetPoint(), c.Point);
    EXPECT_EQ(key.GetData(), bytes.data());
    EXPECT_EQ(key.GetBuffer(), bytes.data());
    EXPECT_EQ(key.GetSize(), 8);
  }
}

TEST(BerkeleyDBKey, RoundTripsEdgeAndRandomPoints) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  std::vector<TPoint> points = {{kMin, kMin}, {kMax, kMax}, {kMin, kMax},
                                {kMax, kMin}, {0, -1},      {-1, 0}};
  // The fixed seed gives the same points on every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int i = 0; i < 100000; ++i) {
    points.push_back({static_cast<int32_t>(random()), static_cast<int32_t>(random())});
  }
  for (const auto& p : points) {
    ASSERT_EQ(DecodePoint(EncodePoint(p).data()), p) << p.X << "," << p.Y;
  }
}

TEST(BerkeleyDBKey, VersionedKeyBuildsItsOwnBytes) {
  // The version follows the eight point bytes, high byte first: 0x0102 becomes 01 02.
  const TBerkeleyDBVersionedKey key({5, 3}, 0x0102);
  EXPECT_EQ(Hex(TBytes(key.GetData(), key.GetData() + key.GetSize())), "000000000000001b0102");
  EXPECT_EQ(key.GetPoint(), (TPoint{5, 3}));
  EXPECT_EQ(key.GetVersion(), 0x0102);
}

TEST(BerkeleyDBKey, AssignRefusesTheOtherSizeAndKeepsTheKey) {
  const TBytes ten = FromHex("000000000000001b0102");
  const TBytes eight = FromHex("0000000000000002");
  TBerkeleyDBKey plain(eight.data(), 8, false);
  EXPECT_FALSE(plain.Assign(ten.data(), 10, false));
  EXPECT_FALSE(plain.Assign(nullptr, 8, false));
  // A refused Assign must leave the old buffer in place, so the same pointer is expected and not
  // merely equal bytes.
  EXPECT_EQ(plain.GetData(), eight.data());
  EXPECT_EQ(plain.GetPoint(), (TPoint{0, 1}));

  TBerkeleyDBVersionedKey versioned({1, 1}, 9);
  EXPECT_FALSE(versioned.Assign(eight.data(), 8, false));
  EXPECT_FALSE(versioned.Assign(nullptr, 10, false));
  EXPECT_EQ(versioned.GetPoint(), (TPoint{1, 1}));
  EXPECT_EQ(versioned.GetVersion(), 9);
  EXPECT_TRUE(versioned.Assign(ten.data(), 10, false));
  EXPECT_EQ(versioned.GetPoint(), (TPoint{5, 3}));
  EXPECT_EQ(versioned.GetVersion(), 0x0102);
}

TEST(BerkeleyDBKey, ConstructorOfAWrongSizeFailsItsAssertion) {
  const TBytes ten = FromHex("000000000000001b0102");
  EXPECT_EQ(Outcome([&] { TBerkeleyDBKey key(ten.data(), 10, false); }),
            "[EAssertionFailed] TBerkeleyDBKey.Assign fail! (u_BerkeleyDBKey, line 170)");
}

// The sanitizer build turns a missed or a wrong free into a failure here.
TEST(BerkeleyDBKey, FreesOwnedBytesOnceAndNeverBorrowedOnes) {
  const TBytes borrowed = FromHex("ffffffffffffffff");
  auto* owned = new uint8_t[8]();
  TBerkeleyDBKey key(owned, 8, true);
  // Each Assign has to free the buffer it replaces if that one was owned. The sequence goes from
  // owned to owned, to borrowed and back to owned, and the last buffer is left to the destructor.
  EXPECT_TRUE(key.Assign(new uint8_t[8](), 8, true));
  EXPECT_TRUE(key.Assign(borrowed.data(), 8, false));
  EXPECT_EQ(key.GetPoint(), (TPoint{-1, -1}));
  EXPECT_TRUE(key.Assign(new uint8_t[8](), 8, true));
}

TEST(BerkeleyDBKey, TellsMetaKeys) {
  struct TCase {
    IBerkeleyDBKeyPtr Key;
    bool Meta;
  };
  const TBytes metaBytes = MetaKey();
  const TBytes tileBytes = PlainKey({-1, 0});
  // For versioned keys the version decides: {0, 0} with MetaKeyVersion is a meta key, while {-1,
  // -1} with 0xFFFE is not.
  const TCase cases[] = {
      {std::make_shared<TBerkeleyDBKey>(metaBytes.data(), 8, false), true},
      {std::make_shared<TBerkeleyDBKey>(tileBytes.data(), 8, false), false},
      {std::make_shared<TBerkeleyDBVersionedKey>(TPoint{0, 0}, MetaKeyVersion), true},
      {std::make_shared<TBerkeleyDBVersionedKey>(TPoint{-1, -1}, 0), false},
      {std::make_shared<TBerkeleyDBVersionedKey>(TPoint{-1, -1}, 0xFFFE), false},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(IsMetaKey(cases[i].Key), cases[i].Meta) << i;
}

}  // namespace
