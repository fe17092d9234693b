/*
 * Checks that a scan walk over a folder tree yields the same names in the same order as the plain
 * file name iterator, and that it can be dropped early. The fixture writes the tree afresh for
 * each test, and a walk gives one step per Next call until Next returns false.
 */
#include "u_ScanWalk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "u_FileNameIteratorHelper.h"

namespace {

// Enough names that the walk hands over many batches and waits for the taker.
constexpr int kManyFiles = 1500;

class ScanWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < kManyFiles; ++i) {
      const std::string block = "z3/" + std::to_string(i % 3) + "/0/";
      // The test for 10 comes first, so 70 becomes "70.70.sdb.bad" although 7 divides it too; 7
      // becomes "z3/1/0/7.7.txt".
      const char* ext = i % 10 == 0 ? ".sdb.bad" : (i % 7 == 0 ? ".txt" : ".sdb");
      Dir.Write(block + std::to_string(i) + "." + std::to_string(i) + ext,
                std::string(static_cast<size_t>(i % 50), 'x'));
    }
    Root = Dir.Path().string() + "/";
  }

  TempDir Dir;
  std::string Root;
};

TEST_F(ScanWalk, GivesTheIteratorsNamesInItsOrderWithKindAndQuery) {
  std::vector<std::string> expected;
  const IFileNameIteratorPtr iterator = CreateFileNameIterator(Root, {"*.*"}, true, true);
  for (std::string name; iterator->Next(name);) expected.push_back(name);

  TScanWalk walk(Root);
  std::vector<std::string> names;
  TWalkStep step;
  while (walk.Next(step)) {
    SCOPED_TRACE(step.Name);
    ASSERT_EQ(step.FolderErrno, 0);
    const bool other = step.Name.ends_with(".txt");
    const bool bad = step.Name.ends_with(".bad");
    EXPECT_EQ(step.Kind, other ? TFileKind::Other : (bad ? TFileKind::Bad : TFileKind::Tile));
    // Files of kind Other come without a status, so the size and time are compared for the rest
    // only.
    EXPECT_EQ(step.Queried, !other);
    if (step.Queried) {
      TFileStatus status;
      ASSERT_TRUE(QueryFile(Root + step.Name, status));
      EXPECT_EQ(step.Status.Size, status.Size);
      EXPECT_EQ(step.Status.LastWriteTime, status.LastWriteTime);
    }
    names.push_back(step.Name);
  }
  EXPECT_EQ(names, expected);
  EXPECT_FALSE(walk.Next(step)) << "the end stays the end";
}

TEST_F(ScanWalk, EndsAtOnceWhenTheTakerStopsFarBehind) {
  // With 0 the walk is destroyed before a single step was taken.
  for (const int taken : {0, 1, 200}) {
    TScanWalk walk(Root);
    TWalkStep step;
    for (int i = 0; i < taken; ++i) ASSERT_TRUE(walk.Next(step));
  }  // each walk is stopped here, waiting or not
}

}  // namespace
