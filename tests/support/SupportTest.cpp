/*
 * Tries the test helpers on real programs. The first tests drive RunProcess and TChildProcess with
 * small command-line tools and compare output, error text and exit status. The later ones make
 * tile databases through the dump tool and db5.3_load and judge them with db5.3_verify, so they
 * depend on the process helpers too. Files go into a TempDir local to the test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "ProcessRunner.h"
#include "TempDir.h"
#include "TileDatabase.h"

namespace {

TEST(ProcessRunner, CatchesBothStreamsTheExitStatusAndFeedsTheInput) {
  TProcessSetup setup;
  setup.Input = "abc";
  // cat ends at end of input, so the child's input must be closed after "abc" or the run would
  // hang.
  const TProcessResult run = RunProcess({"sh", "-c", "cat; echo err >&2; exit 3"}, setup);
  EXPECT_EQ(run.ExitCode, 3);
  EXPECT_EQ(run.Out, "abc");
  EXPECT_EQ(run.Err, "err\n");
}

TEST(ProcessRunner, KeepsOutputLargerThanAPipeAndPassesArgumentsAsTheyAre) {
  // Far more than a pipe holds: head blocks unless its output is read while it runs.
  const TProcessResult big = RunProcess({"head", "-c", "1000000", "/dev/zero"});
  EXPECT_EQ(big.ExitCode, 0);
  EXPECT_EQ(big.Out.size(), 1000000u);
  const TProcessResult quoted = RunProcess({"printf", "%s|", "it's", "a b", ""});
  // printf repeats its format per argument, so the empty last one leaves a bare "|".
  EXPECT_EQ(quoted.Out, "it's|a b||");
}

TEST(ProcessRunner, RunsInTheWorkFolderWithTheAddedEnvironment) {
  TempDir dir;
  TProcessSetup setup;
  setup.WorkDir = dir.Path().string();
  setup.Env = {"HOME=/elsewhere", "QUILL_TEST_VALUE=42"};
  const TProcessResult run = RunProcess({"sh", "-c", "pwd; echo $HOME $QUILL_TEST_VALUE"}, setup);
  EXPECT_EQ(run.Out, std::filesystem::canonical(dir.Path()).string() + "\n/elsewhere 42\n");
}

TEST(ProcessRunner, ReportsASignalAndAProgramThatCannotStart) {
  TChildProcess child({"sleep", "30"});
  ASSERT_TRUE(child.Started());
  child.Signal(SIGINT);
  EXPECT_EQ(child.Wait().ExitCode, 128 + SIGINT);
  EXPECT_EQ(RunProcess({"/no/such/program"}).ExitCode, -1);
}

TEST(ProcessRunner, AnUnprivilegedRunIsNotRootEvenWhenTheTestsAre) {
  TProcessSetup setup;
  setup.Unprivileged = true;
  const TProcessResult run = RunProcess({"id", "-u"}, setup);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_NE(run.Out, "0\n");
}

TEST(TileDatabase, MakesASoundDatabaseAndOneWithBadChecksums) {
  TempDir dir;
  const std::string sound = (dir.Path() / "z1/0/0/0.0.sdb").string();
  ASSERT_TRUE(MakeTileFile(sound));
  EXPECT_EQ(RunProcess({"db5.3_verify", "-q", sound}).ExitCode, 0);
  const std::string dump = TileDump({"--records", "3", "--bad-checksums", "1,3"});
  const std::string clean = TileDump({"--records", "3"});
  ASSERT_FALSE(dump.empty());
  std::istringstream damagedLines(dump), cleanLines(clean);
  std::vector<int> changed;
  int number = 0;
  for (std::string a, b; std::getline(damagedLines, a) && std::getline(cleanLines, b); ++number) {
    if (a != b) changed.push_back(number);
  }
  // The header's five lines, then key and value lines: tile N's value is line 4 + 2N.
  EXPECT_EQ(changed, (std::vector<int>{6, 10}));
  // Tile numbers start at 1, so 0 makes the tool fail and TileDump return "".
  EXPECT_TRUE(TileDump({"--bad-checksums", "0"}).empty());
}

TEST(TileDatabase, ADamagedPageFailsLibdbsVerification) {
  TempDir dir;
  const std::string file = (dir.Path() / "broken.sdb").string();
  // 200 bodies of 100 bytes fill well over the three pages that DamageMiddlePage requires.
  ASSERT_TRUE(MakeTileFile(file, {"--records", "200"}));
  ASSERT_TRUE(DamageMiddlePage(file));
  EXPECT_NE(RunProcess({"db5.3_verify", "-q", file}).ExitCode, 0);
}

}  // namespace
