/*
 * Checks that TFileInfoGroups answers lookups with point reads until a key has been asked for
 * often enough, then loads the key's whole group and answers from memory. TReads supplies both
 * read callbacks and counts them. A point read yields ID 99 and a group row yields X + 1, so the
 * ID in an answer tells where it came from.
 */
#include "u_FileInfoGroups.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A group of rows (X, X * 10) for X = 0 .. ACount - 1, handed out in reverse order.
std::vector<TGroupedFileInfo> Rows(int64_t ACount) {
  std::vector<TGroupedFileInfo> rows;
  // X = 3 gives the row (3, 30) with ID 4. The descending order makes lookups fail if the rows are
  // expected to arrive sorted.
  for (int64_t x = ACount - 1; x >= 0; --x) rows.push_back({x, x * 10, {x + 1, x, 0, 0, 1, 0, 0}});
  return rows;
}

// Counts the reads that a Find asks for.
struct TReads {
  int Point = 0, Group = 0;
  int64_t GroupSize = 100;

  bool Find(TFileInfoGroups& AGroups, const TFileInfoGroupKey& AKey, int64_t AX, int64_t AY,
            TStoredFileInfo& AStored) {
    return AGroups.Find(
        AKey, AX, AY, AStored,
        [&](TStoredFileInfo& AInfo) {
          ++Point;
          AInfo.ID = 99;
          return true;
        },
        [&](std::vector<TGroupedFileInfo>& ARows) {
          ++Group;
          ARows = Rows(GroupSize);
        });
  }
};

TEST(FileInfoGroups, ReadsAGroupWholeOnlyAfterManyLookups) {
  TFileInfoGroups groups;
  TReads reads;
  TStoredFileInfo stored;
  const TFileInfoGroupKey key{1, 1, 5};
  // Stops one lookup short of the threshold, so the next Find is the one that reads the group.
  for (int64_t i = 1; i < TFileInfoGroups::kReadGroupAfter; ++i) {
    ASSERT_TRUE(reads.Find(groups, key, 3, 30, stored));
    EXPECT_EQ(stored.ID, 99);
  }
  EXPECT_EQ(reads.Point, TFileInfoGroups::kReadGroupAfter - 1);
  EXPECT_EQ(reads.Group, 0);

  ASSERT_TRUE(reads.Find(groups, key, 3, 30, stored));  // answered from the group now
  EXPECT_EQ(stored.ID, 4);
  EXPECT_FALSE(reads.Find(groups, key, 3, 31, stored)) << "no row for this Y";
  EXPECT_FALSE(reads.Find(groups, key, 100, 1000, stored)) << "past the last row";
  ASSERT_TRUE(reads.Find(groups, key, 0, 0, stored));
  EXPECT_EQ(stored.ID, 1);
  EXPECT_EQ(reads.Group, 1);
  EXPECT_EQ(reads.Point, TFileInfoGroups::kReadGroupAfter - 1);

  // Clear drops the lookup count along with the rows, so the next Find is a point read again.
  groups.Clear();
  ASSERT_TRUE(reads.Find(groups, key, 3, 30, stored));
  EXPECT_EQ(stored.ID, 99) << "a cleared memory counts again";
}

TEST(FileInfoGroups, ForgetsTheOldestGroupsOfOtherZoomsBeyondItsBound) {
  TFileInfoGroups groups;
  TReads reads;
  reads.GroupSize = TFileInfoGroups::kMaxKeptRows / 2 + 1;  // two groups are more than kept
  TStoredFileInfo stored;
  const TFileInfoGroupKey a{1, 1, 5}, b{1, 2, 5}, c{2, 1, 5};  // a and b: one zoom level
  const auto readWhole = [&](const TFileInfoGroupKey& AKey) {
    for (int64_t i = 0; i < TFileInfoGroups::kReadGroupAfter; ++i)
      reads.Find(groups, AKey, 1, 10, stored);
  };
  readWhole(a);
  readWhole(b);
  reads.Point = 0;
  // This lookup also makes a more recently used than b, which decides that b goes once c is
  // loaded.
  reads.Find(groups, a, 1, 10, stored);
  EXPECT_EQ(reads.Point, 0) << "the groups of the zoom level being read stay, whatever their size";
  readWhole(c);
  EXPECT_EQ(reads.Group, 3);
  reads.Point = 0;
  reads.Find(groups, c, 1, 10, stored);
  reads.Find(groups, a, 1, 10, stored);  // asked for after b
  EXPECT_EQ(reads.Point, 0);
  reads.Find(groups, b, 1, 10, stored);
  EXPECT_EQ(reads.Point, 1)
      << "the group of another zoom level asked for longest ago was forgotten";
}

}  // namespace
