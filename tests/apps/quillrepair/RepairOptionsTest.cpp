// quillrepair's command line.
#include <gtest/gtest.h>

#include <sstream>

#include "CaseName.h"
#include "u_RepairOptions.h"

namespace {

// One command line with the exit code and the error text that reading it must give.
struct TCallCase {
  const char* Name;
  // The arguments without the program's name.
  std::vector<std::string> Args;
  int Code;
  // What the error output must begin with. An empty string matches whatever was written, so the
  // kContinue and Help cases check the code alone.
  const char* ErrStart;
};

class RepairOptionsTest : public ::testing::TestWithParam<TCallCase> {};

TEST_P(RepairOptionsTest, ReadsTheCallOrSaysWhatIsWrong) {
  TRepairOptions options;
  std::ostringstream out, err;
  EXPECT_EQ(RepairOptionReader(options).Read(GetParam().Args, out, err), GetParam().Code);
  // Searching backwards from position 0 can match only at the start: the result is 0 for a prefix,
  // otherwise npos.
  EXPECT_EQ(err.str().rfind(GetParam().ErrStart, 0), 0u) << err.str();
}

// The job cases mark the bounds: 1024 is accepted, 0 and 1025 are refused, and "2x" is refused
// although it starts with a digit.
INSTANTIATE_TEST_SUITE_P(
    Calls, RepairOptionsTest,
    ::testing::Values(
        TCallCase{"RootOnly", {"cache"}, kContinue, ""},
        TCallCase{"Jobs1024", {"--jobs", "1024", "cache"}, kContinue, ""},
        TCallCase{"NoRoot", {"--dry-run"}, kExitUsage, "quillrepair: no cache root given"},
        TCallCase{
            "JobsZero", {"--jobs", "0", "cache"}, kExitUsage, "quillrepair: --jobs needs a number"},
        TCallCase{"JobsTooMany",
                  {"--jobs=1025", "cache"},
                  kExitUsage,
                  "quillrepair: --jobs needs a number"},
        TCallCase{"JobsNoNumber",
                  {"--jobs", "2x", "cache"},
                  kExitUsage,
                  "quillrepair: --jobs needs a number"},
        TCallCase{"ReportWithoutFile", {"cache", "--report"}, kExitUsage, "quillrepair: "},
        TCallCase{"UnknownOption", {"--fast", "cache"}, kExitUsage, "quillrepair: "},
        TCallCase{"Help", {"--help"}, kExitOk, ""}),
    TCaseName());

TEST(RepairOptions, TakesEveryOption) {
  TRepairOptions options;
  std::ostringstream out, err;
  // Mixes "--jobs=3" with "--report r.csv", so both ways of giving a value are read in one call. A
  // failed read ends the test before the fields are compared.
  ASSERT_EQ(RepairOptionReader(options).Read({"--db", "v.db3", "--jobs=3", "--dry-run",
                                              "--aggressive", "--report", "r.csv", "/srv/cache"},
                                             out, err),
            kContinue)
      << err.str();
  EXPECT_EQ(options.DbFileName, "v.db3");
  EXPECT_EQ(options.Jobs, 3u);
  EXPECT_TRUE(options.DryRun);
  EXPECT_TRUE(options.Aggressive);
  EXPECT_EQ(options.ReportFile, "r.csv");
  EXPECT_EQ(options.CacheRoot, "/srv/cache");
}

}  // namespace
