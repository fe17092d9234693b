// What a run picks to repair, and what its walk does on the way.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <sstream>

#include "CaseName.h"
#include "TempDir.h"
#include "TileDatabase.h"
#include "Unprivileged.h"
#include "u_BerkeleyDBVerifyCache.h"
#include "u_FilePlacement.h"
#include "u_RepairPlan.h"

namespace {

// Checks which cache files are chosen for repair and what the folder walk does with the files and
// folders it meets. A parameterized suite passes record states straight to SkipReasonOf, where an
// empty reason means that the file is repaired. The fixture suite builds a small cache tree, runs
// MakeRepairPlan over it and looks at the returned counts, the messages in FErr and the files left
// on disk.
struct TSkipCase {
  const char* Name;
  bool HasRecord;
  bool IsChanged;
  TBerkeleyDBVerifyStatus Status;
  std::optional<TSkipReason> Reason;
};

class SkipReasonTest : public ::testing::TestWithParam<TSkipCase> {};

TEST_P(SkipReasonTest, OnlyAnUnchangedErrorRecordIsRepaired) {
  const TSkipCase& c = GetParam();
  EXPECT_EQ(SkipReasonOf(c.HasRecord, c.IsChanged, c.Status), c.Reason);
}

INSTANTIATE_TEST_SUITE_P(
    Records, SkipReasonTest,
    ::testing::Values(TSkipCase{"Error", true, false, vsError, std::nullopt},
                      TSkipCase{"NoRecord", false, false, vsNone, TSkipReason::NotVerified},
                      TSkipCase{"ChangedError", true, true, vsError, TSkipReason::Changed},
                      TSkipCase{"OK", true, false, vsOK, TSkipReason::NotError},
                      TSkipCase{"Busy", true, false, vsBusy, TSkipReason::NotError},
                      TSkipCase{"Aborted", true, false, vsAborted, TSkipReason::NotError}),
    TCaseName());

class RepairPlanTest : public ::testing::Test {
 protected:
  // Clears FErr first, so that it holds the messages of the latest run alone. The tests store no
  // verification results, so a tile file that the walk reaches counts as NotVerified and gives no
  // job.
  TRepairPlan Plan(bool ARemoveLeftOvers) {
    TBerkeleyDBVerifyCache cache(FDir / "v.db3");
    FErr.str("");
    return MakeRepairPlan(FRoot, cache, ARemoveLeftOvers, FStop, FErr);
  }

  TempDir FDir;
  const std::string FRoot = FDir / "cache/";
  std::atomic<bool> FStop{false};
  std::ostringstream FErr;
};

TEST_F(RepairPlanTest, LeftOverTemporaryFileIsRemovedButNotInADryRun) {
  const std::string file = FDir.Write("cache/z1/0/0/1.1.sdb", "x");
  std::string left;
  {
    TTemporaryFile temporary(file);
    // Keep lets the file outlive this scope, as if a run had ended without cleaning up.
    temporary.Keep();
    left = temporary.Name();
  }
  Plan(false);
  EXPECT_TRUE(std::filesystem::exists(left));
  const TRepairPlan plan = Plan(true);
  EXPECT_FALSE(std::filesystem::exists(left));
  EXPECT_EQ(FErr.str(),
            "quillrepair: removed a temporary file left by an earlier run: " + left + "\n");
  EXPECT_EQ(plan.Skipped[static_cast<size_t>(TSkipReason::NotVerified)], 1);
  EXPECT_TRUE(plan.Jobs.empty());
}

TEST_F(RepairPlanTest, UnreadableFolderIsNamedAndTheRestIsWalked) {
  // A privileged user can list a folder of mode 0, so the expected error would not occur.
  if (!RunsUnprivileged()) return;
  FDir.Write("cache/z1/0/0/1.1.sdb", "x");
  FDir.Write("cache/z2/0/0/1.1.sdb", "x");
  ASSERT_EQ(chmod((FDir / "cache/z2").c_str(), 0), 0);
  const TRepairPlan plan = Plan(true);
  EXPECT_EQ(plan.Unreadable, 1);
  EXPECT_EQ(FErr.str(),
            "quillrepair: cannot read folder " + FDir / "cache/z2" + ": Permission denied\n");
  // One, not two: the tile under z2 is never reached.
  EXPECT_EQ(plan.Skipped[static_cast<size_t>(TSkipReason::NotVerified)], 1);
}

}  // namespace
