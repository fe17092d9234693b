/*
 * Runs QuillScanOptionReader over tables of argument lists and checks the returned status, the
 * filled TQuillScanOptions and the text left in two string streams. Accepted calls return
 * kContinue and print nothing, bad calls return kExitUsage and write only to the error stream, and
 * help or version returns kExitOk and writes only to the output stream. The loops build new
 * options and streams per case, so defaults are tested without leftovers.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "u_ExitStatus.h"
#include "u_FileListCells.h"
#include "u_QuillScanOptions.h"

namespace {

TEST(QuillScanOptions, GoodCallsFillTheOptions) {
  const struct {
    std::vector<std::string> Args;
    std::string Db;
    bool ShowOk, ShowUnk, Ignore;
    // -1 means no sort was asked for. Column names match in any case, and a suffix sets the
    // direction: size:desc gives flcSize with Descending true, while Verified:asc or a bare STATUS
    // gives false.
    int SortColumn;
    bool Descending;
    TOutputFormat Format;
    // A bare -- ends option parsing, so "--odd root" after it is taken as the root despite its
    // dashes.
    std::string Root;
  } cases[] = {
      {{"/c"}, "db_verify.db3", true, true, false, -1, false, TOutputFormat::Text, "/c"},
      {{"--db", "x.db3", "--hide-ok", "/c"},
       "x.db3",
       false,
       true,
       false,
       -1,
       false,
       TOutputFormat::Text,
       "/c"},
      {{"--hide-unknown", "--ignore-unavailable", "--db=y.db3", "/c"},
       "y.db3",
       true,
       false,
       true,
       -1,
       false,
       TOutputFormat::Text,
       "/c"},
      {{"--sort", "size:desc", "--format", "csv", "/c"},
       "db_verify.db3",
       true,
       true,
       false,
       flcSize,
       true,
       TOutputFormat::Csv,
       "/c"},
      {{"--sort=FileName", "--format=json", "/c"},
       "db_verify.db3",
       true,
       true,
       false,
       flcFileName,
       false,
       TOutputFormat::Json,
       "/c"},
      {{"--sort", "Verified:asc", "--", "--odd root"},
       "db_verify.db3",
       true,
       true,
       false,
       flcVerified,
       false,
       TOutputFormat::Text,
       "--odd root"},
      {{"--sort", "STATUS", "/c"},
       "db_verify.db3",
       true,
       true,
       false,
       flcStatus,
       false,
       TOutputFormat::Text,
       "/c"},
      {{"--format", "CSV", "/c"},
       "db_verify.db3",
       true,
       true,
       false,
       -1,
       false,
       TOutputFormat::Csv,
       "/c"},
  };
  for (const auto& c : cases) {
    TQuillScanOptions o;
    std::ostringstream out, err;
    // Stops the test at the first rejected call, because the field checks below mean nothing for
    // options that were not fully read.
    ASSERT_EQ(QuillScanOptionReader(o).Read(c.Args, out, err), kContinue) << err.str();
    EXPECT_EQ(o.DbFileName, c.Db);
    EXPECT_EQ(o.ShowOk, c.ShowOk);
    EXPECT_EQ(o.ShowUnk, c.ShowUnk);
    EXPECT_EQ(o.IgnoreUnavailable, c.Ignore);
    EXPECT_EQ(o.SortColumn, c.SortColumn);
    EXPECT_EQ(o.SortDescending, c.Descending);
    EXPECT_EQ(o.Format, c.Format);
    EXPECT_EQ(o.CacheRoot, c.Root);
    EXPECT_EQ(out.str() + err.str(), "");
  }
}

TEST(QuillScanOptions, BadCallsExitTwoWithOneErrorLineAndTheUsage) {
  const struct {
    std::vector<std::string> Args;
    // An empty value counts as missing (--db= and a trailing --db give the same message), a root
    // of only blanks counts as none, and csv2 shows that a format must match as a whole.
    const char* Error;
  } cases[] = {
      {{"--bogus", "/c"}, "quillscan: unknown option: --bogus"},
      {{"/c", "/d"}, "quillscan: more than one cache root: /d"},
      {{"--db"}, "quillscan: option --db needs a value"},
      {{"--db=", "/c"}, "quillscan: option --db needs a value"},
      {{}, "quillscan: no cache root given"},
      {{" \t"}, "quillscan: no cache root given"},
      {{"--sort", "Num", "/c"}, "quillscan: bad sort column: Num"},
      {{"--sort", "size:down", "/c"}, "quillscan: bad sort column: size:down"},
      {{"--format", "xml", "/c"}, "quillscan: bad format: xml"},
      {{"--format", "csv2", "/c"}, "quillscan: bad format: csv2"},
      {{"--hide-ok=1", "/c"}, "quillscan: option --hide-ok takes no value"},
  };
  for (const auto& c : cases) {
    TQuillScanOptions o;
    std::ostringstream out, err;
    EXPECT_EQ(QuillScanOptionReader(o).Read(c.Args, out, err), kExitUsage) << c.Error;
    const std::string text = err.str();
    // Comparing the whole text also catches a second error line.
    EXPECT_EQ(text, std::string(c.Error) + "\nTry 'quillscan --help' for more information.\n");
    EXPECT_EQ(out.str(), "");
  }
}

TEST(QuillScanOptions, HelpAndVersionGoToStandardOutput) {
  for (const char* flag : {"--help", "-h", "--version"}) {
    TQuillScanOptions o;
    std::ostringstream out, err;
    // A valid root is given too, yet the result is not kContinue: these flags end the run.
    EXPECT_EQ(QuillScanOptionReader(o).Read({flag, "/c"}, out, err), kExitOk) << flag;
    EXPECT_NE(out.str().find("quillscan"), std::string::npos) << flag;
    EXPECT_EQ(err.str(), "") << flag;
  }
}

}  // namespace
