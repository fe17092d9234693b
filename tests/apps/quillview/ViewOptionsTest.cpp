#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "u_ViewOptions.h"

namespace {

struct Parsed {
  int Code;
  TMainInfoStartOptions Options;
  std::string Out, Err;
};

Parsed Parse(const std::vector<std::string>& AArgs) {
  Parsed result;
  std::ostringstream out, err;
  result.Code = ViewOptionReader(result.Options).Read(AArgs, out, err);
  result.Out = out.str();
  result.Err = err.str();
  return result;
}

TEST(ViewOptionsTest, ReadsCacheAndDatabase) {
  const Parsed none = Parse({});
  EXPECT_EQ(none.Code, kContinue);
  EXPECT_FALSE(none.Options.CachePath.has_value());
  EXPECT_EQ(none.Options.DbFileName, "");

  const Parsed both = Parse({"--db", "other.db3", "--cache", " /data/cache "});
  EXPECT_EQ(both.Code, kContinue);
  EXPECT_EQ(both.Options.CachePath.value_or(""), " /data/cache ");
  EXPECT_EQ(both.Options.DbFileName, "other.db3");
  EXPECT_EQ(both.Out + both.Err, "");
}

TEST(ViewOptionsTest, HelpGoesToStdoutAndBadCallsToStderr) {
  const Parsed help = Parse({"--help"});
  EXPECT_EQ(help.Code, 0);
  EXPECT_EQ(help.Out.rfind("Usage: quillview [--cache PATH] [--db FILE]\n", 0), 0u);
  EXPECT_EQ(help.Err, "");

  const struct {
    std::vector<std::string> Args;
    const char* FirstLine;
  } cases[] = {
      {{"--cache"}, "quillview: option --cache needs a value"},
      {{"--db", ""}, "quillview: option --db needs a value"},
      {{"/data/cache"}, "quillview: unexpected argument: /data/cache"},
      {{"--cache", "x", "--verbose"}, "quillview: unknown option: --verbose"},
  };
  for (const auto& c : cases) {
    const Parsed bad = Parse(c.Args);
    EXPECT_EQ(bad.Code, kExitUsage);
    EXPECT_EQ(bad.Err.substr(0, bad.Err.find('\n')), c.FirstLine);
    EXPECT_EQ(bad.Out, "");
  }
}

}  // namespace
