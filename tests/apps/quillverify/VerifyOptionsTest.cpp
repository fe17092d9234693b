// The command line: options, help and bad calls.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "u_ExitStatus.h"
#include "u_VerifyOptions.h"

namespace {

// Code is whatever Read returned: kContinue when the run may go on, else an exit status such as
// kExitOk or kExitUsage. Out and Err are what the reader wrote to the streams it was given, so no
// test has to capture the real output.
struct TParsed {
  int Code;
  TVerifyOptions Options;
  std::string Out;
  std::string Err;
};

TParsed Parse(std::vector<std::string> AArgs) {
  TParsed p;
  // A count that no call below passes, so a test can tell a default left alone (15) from a value
  // read from the arguments.
  p.Options.Jobs = 15;
  std::ostringstream out;
  std::ostringstream err;
  p.Code = VerifyOptionReader(p.Options).Read(AArgs, out, err);
  p.Out = out.str();
  p.Err = err.str();
  return p;
}

TEST(VerifyOptions, ReadsEveryOptionInBothForms) {
  const TParsed p =
      Parse({"--db", "x.db3", "--all", "--deep", "--jobs", "3", "--trace=t.txt", "root"});
  ASSERT_EQ(p.Code, kContinue) << p.Err;
  EXPECT_EQ(p.Options.DbFileName, "x.db3");
  EXPECT_TRUE(p.Options.All);
  EXPECT_TRUE(p.Options.Deep);
  EXPECT_EQ(p.Options.Jobs, 3u);
  EXPECT_EQ(p.Options.TraceFile, "t.txt");
  EXPECT_EQ(p.Options.CacheRoot, "root");

  // After -- a word that starts with a dash is the root, not an option.
  const TParsed d = Parse({"--jobs=2", "--", "-root"});
  ASSERT_EQ(d.Code, kContinue) << d.Err;
  EXPECT_EQ(d.Options.DbFileName, "db_verify.db3");
  EXPECT_FALSE(d.Options.All);
  EXPECT_FALSE(d.Options.Deep);
  EXPECT_EQ(d.Options.Jobs, 2u);
  EXPECT_EQ(d.Options.CacheRoot, "-root");
  EXPECT_EQ(Parse({"root"}).Options.Jobs, 15u);
}

TEST(VerifyOptions, HelpGoesToStandardOutput) {
  const TParsed p = Parse({"root", "--help"});
  EXPECT_EQ(p.Code, kExitOk);
  EXPECT_EQ(p.Out.rfind("Usage: quillverify ", 0), 0u);
  EXPECT_TRUE(p.Err.empty());
}

TEST(VerifyOptions, BadCallsAreRefusedWithOneLine) {
  // The job counts fail in different ways: 0 and -2 lie below the range, 5000 above it, and 1x has
  // a letter after its digit.
  const std::vector<std::vector<std::string>> calls = {
      {},
      {"--jobs", "0", "root"},
      {"--jobs", "1x", "root"},
      {"--jobs", "-2", "root"},
      {"--jobs", "5000", "root"},
      {"root", "--jobs"},
      {"--db", "", "root"},
      {"--trace"},
      {"--bogus", "root"},
      {"--all=1", "root"},
      {"a", "b"},
  };
  for (const auto& call : calls) {
    const TParsed p = Parse(call);
    EXPECT_EQ(p.Code, kExitUsage) << (call.empty() ? "(none)" : call[0]);
    EXPECT_EQ(p.Err.rfind("quillverify: ", 0), 0u) << p.Err;
    EXPECT_TRUE(p.Out.empty());
  }
}

}  // namespace
