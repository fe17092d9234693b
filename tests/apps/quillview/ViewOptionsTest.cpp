/*
 * Runs quillview command lines through the option reader and checks the exit code, the options it
 * fills in and what it prints on each stream. Every test goes through one helper that gives the
 * reader fresh options and fresh streams, so nothing carries over from one command line to the
 * next.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "u_ViewOptions.h"

namespace {

// Code is kContinue when the window is to start, 0 after the help and kExitUsage after a bad call.
struct Parsed {
  int Code;
  TMainInfoStartOptions Options;
  std::string Out, Err;
};

// The reader writes into the options it is built with, so result.Options holds the outcome after
// Read. AArgs starts with the first argument; the program's name is not part of it.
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

  // Options come in any order, and the path keeps its surrounding blanks as typed.
  const Parsed both = Parse({"--db", "other.db3", "--cache", " /data/cache "});
  EXPECT_EQ(both.Code, kContinue);
  EXPECT_EQ(both.Options.CachePath.value_or(""), " /data/cache ");
  EXPECT_EQ(both.Options.DbFileName, "other.db3");
  EXPECT_EQ(both.Out + both.Err, "");
}

// A cache on the command line is scanned at start; the view and the zoom level stay the
// stored ones unless given.
TEST(ViewOptionsTest, ReadsViewAndZoomAndScansAGivenCache) {
  const Parsed none = Parse({});
  EXPECT_FALSE(none.Options.ScanAtStart);
  EXPECT_FALSE(none.Options.View.has_value());
  EXPECT_FALSE(none.Options.MapZoom.has_value());

  const Parsed all = Parse({"--view", "map", "--zoom", "13", "--cache", "/data/cache/"});
  EXPECT_EQ(all.Code, kContinue);
  EXPECT_TRUE(all.Options.ScanAtStart);
  EXPECT_EQ(all.Options.View, vkMap);
  EXPECT_EQ(all.Options.MapZoom, 13);
  // A value may follow as a word of its own or after an equals sign; 1 and 255 are the ends of the
  // zoom range. Without --cache no scan is asked for.
  for (const auto& [args, view, zoom] :
       {std::tuple{std::vector<std::string>{"--view=list", "--zoom=1"}, vkList, 1},
        std::tuple{std::vector<std::string>{"--zoom", "255", "--view", "map"}, vkMap, 255},
        std::tuple{std::vector<std::string>{"--view", "tiles", "--zoom", "2"}, vkTiles, 2}}) {
    const Parsed parsed = Parse(args);
    EXPECT_EQ(parsed.Code, kContinue);
    EXPECT_EQ(parsed.Options.View, view);
    EXPECT_EQ(parsed.Options.MapZoom, zoom);
    EXPECT_FALSE(parsed.Options.ScanAtStart);
  }
}

TEST(ViewOptionsTest, HelpGoesToStdoutAndBadCallsToStderr) {
  const Parsed help = Parse({"--help"});
  EXPECT_EQ(help.Code, 0);
  // rfind with position 0 tests for a prefix, so only the usage line is fixed and the help below
  // it may change.
  EXPECT_EQ(
      help.Out.rfind(
          "Usage: quillview [--cache PATH] [--db FILE] [--view NAME] [--zoom N] [--xdg]\n", 0),
      0u);
  EXPECT_EQ(help.Err, "");

  const struct {
    std::vector<std::string> Args;
    const char* FirstLine;
  } cases[] = {
      {{"--cache"}, "quillview: option --cache needs a value"},
      {{"--db", ""}, "quillview: option --db needs a value"},
      {{"/data/cache"}, "quillview: unexpected argument: /data/cache"},
      {{"--cache", "x", "--verbose"}, "quillview: unknown option: --verbose"},
      {{"--view", "grid"}, "quillview: --view needs one of list|map|tiles"},
      {{"--view", "Map"}, "quillview: --view needs one of list|map|tiles"},
      {{"--zoom", "0"}, "quillview: --zoom needs a number from 1 to 255"},
      {{"--zoom", "256"}, "quillview: --zoom needs a number from 1 to 255"},
      {{"--zoom", "z13"}, "quillview: --zoom needs a number from 1 to 255"},
  };
  // An empty value counts as a missing one, names of views are case-sensitive, and 0 and 256 lie
  // just outside the zoom range.
  for (const auto& c : cases) {
    const Parsed bad = Parse(c.Args);
    EXPECT_EQ(bad.Code, kExitUsage);
    // Only the first line is compared; without a line end, find gives npos and substr takes the
    // whole text.
    EXPECT_EQ(bad.Err.substr(0, bad.Err.find('\n')), c.FirstLine);
    EXPECT_EQ(bad.Out, "");
  }
}

}  // namespace
