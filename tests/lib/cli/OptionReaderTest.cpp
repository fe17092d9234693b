/*
 * Checks the reader of command-line options through a small made-up program, then the error line
 * and the main wrapper around a program's body. Most tests go through Read, which runs one
 * argument list against fresh options and hands back the exit code, both output texts and the
 * options as filled. An option table holds references to the caller's variables, so a reader
 * writes straight into them and they must outlive it. Usage and error texts are mostly compared
 * character by character, so a change of wording, order or spacing shows here.
 */
#include "u_OptionReader.h"

#include <gtest/gtest.h>

#include <sstream>

#include "u_ProgramShell.h"
#include "u_Version.h"

namespace {

// The options of a small program: a flag, a text value, a checked value, one root.
struct TToolOptions {
  bool All = false;
  std::string Db = "default.db";
  int Jobs = 1;
  std::string Root;
};

// AOptions is bound by reference into the table and into the check of --jobs, so it has to live as
// long as the returned reader is used. ARootRequired decides whether a call without ROOT is an
// error.
TOptionReader ToolReader(TToolOptions& AOptions, bool ARootRequired = true) {
  return TOptionReader("tool", "Does a small job.",
                       {FlagOption("--all", "take every file", AOptions.All),
                        TextOption("--db", "FILE", "the database", AOptions.Db),
                        ValueOption("--jobs", "N", "worker threads,\nat least one",
                                    [&AOptions](const std::string& AValue) {
                                      // The check answers with the error text, or with an empty
                                      // string once it has stored the value. Comparing first also
                                      // keeps std::stoi from throwing on text that is no number.
                                      if (AValue != "1" && AValue != "2")
                                        return std::string("--jobs needs 1 or 2");
                                      AOptions.Jobs = std::stoi(AValue);
                                      return std::string();
                                    }),
                        Positional("ROOT", "cache root", AOptions.Root, ARootRequired)});
}

struct TRead {
  int Code;
  std::string Out;
  std::string Err;
  TToolOptions Options;
};

// The reader is a temporary that writes into read.Options, so the values outlast it. Each call
// starts from the defaults of TToolOptions, and nothing carries over from one argument list to the
// next.
TRead Read(const std::vector<std::string>& AArgs, bool ARootRequired = true) {
  TRead read;
  std::ostringstream out, err;
  read.Code = ToolReader(read.Options, ARootRequired).Read(AArgs, out, err);
  read.Out = out.str();
  read.Err = err.str();
  return read;
}

TEST(OptionReader, ReadsValuesInBothFormsFlagsAndTheRoot) {
  const TRead spaced = Read({"--db", "a.db", "--all", "--jobs", "2", "/c"});
  ASSERT_EQ(spaced.Code, kContinue) << spaced.Err;
  EXPECT_EQ(spaced.Options.Db, "a.db");
  EXPECT_TRUE(spaced.Options.All);
  EXPECT_EQ(spaced.Options.Jobs, 2);
  EXPECT_EQ(spaced.Options.Root, "/c");
  EXPECT_EQ(spaced.Out + spaced.Err, "");

  // Only the first equals sign parts name from value, so "--db=b=c.db" stores "b=c.db". The root
  // may also stand before the options.
  const TRead joined = Read({"/c", "--db=b=c.db", "--jobs=1"});
  ASSERT_EQ(joined.Code, kContinue) << joined.Err;
  EXPECT_EQ(joined.Options.Db, "b=c.db");
  EXPECT_FALSE(joined.Options.All);
  EXPECT_EQ(joined.Options.Jobs, 1);
}

TEST(OptionReader, KeepsDefaultsAndTakesTheLastOfARepeatedOption) {
  // A variable whose option is not given is left as it was, so the default is simply the value it
  // holds before the call.
  const TRead plain = Read({"/c"});
  ASSERT_EQ(plain.Code, kContinue);
  EXPECT_EQ(plain.Options.Db, "default.db");
  const TRead twice = Read({"--db", "a", "--db", "b", "/c"});
  ASSERT_EQ(twice.Code, kContinue);
  EXPECT_EQ(twice.Options.Db, "b");
}

TEST(OptionReader, DoubleDashEndsTheOptions) {
  // Behind "--" the text "--db" is a plain argument although an option has that name: it becomes
  // the root, and Db keeps its default.
  const TRead read = Read({"--all", "--", "--db"});
  ASSERT_EQ(read.Code, kContinue) << read.Err;
  EXPECT_EQ(read.Options.Root, "--db");
  EXPECT_EQ(read.Options.Db, "default.db");
}

TEST(OptionReader, HelpAndVersionGoToStandardOutputAndEndTheCall) {
  // None of these calls names a root, yet they succeed: the request for help ends the reading
  // before a missing positional is reported.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"--db", "x", "--help"}}) {
    const TRead read = Read(args);
    EXPECT_EQ(read.Code, kExitOk) << args[0];
    // rfind with position 0 can match only at the start, so this compares the beginning of the
    // text and leaves the rest to the usage test.
    EXPECT_EQ(read.Out.rfind("Usage: tool [--all] [--db FILE] [--jobs N] ROOT\n", 0), 0u)
        << read.Out;
    EXPECT_EQ(read.Err, "");
  }
  const TRead version = Read({"--version"});
  EXPECT_EQ(version.Code, kExitOk);
  EXPECT_EQ(version.Out, std::string("tool ") + kQuillVersion + "\n");
}

TEST(OptionReader, UsageListsEveryOptionOfTheTableOnce) {
  TToolOptions options;
  // The longest names have 9 characters; with two spaces on either side the descriptions start
  // after 13, and the second line of --jobs is padded to the same column.
  EXPECT_EQ(ToolReader(options).Usage(),
            "Usage: tool [--all] [--db FILE] [--jobs N] ROOT\n"
            "\n"
            "Does a small job.\n"
            "\n"
            "  --all      take every file\n"
            "  --db FILE  the database\n"
            "  --jobs N   worker threads,\n"
            "             at least one\n"
            "  --help     show this help\n"
            "  --version  show the version\n");
  // A positional that may be left out is shown in brackets. The expected synopsis is exactly 49
  // characters long, hence the cut.
  EXPECT_EQ(ToolReader(options, false).Usage().substr(0, 49),
            "Usage: tool [--all] [--db FILE] [--jobs N] [ROOT]");
}

TEST(OptionReader, ShortNamesTakeTheirOptionsAndTheListShowsThemBeforeTheLongOnes) {
  bool dry = false;
  std::string jobs;
  // --all shares the variable of --dry-run because it is here only for the list: it has no short
  // name, and no call below passes it.
  const TOptionReader reader("prog", "",
                             {WithShort("-n", FlagOption("--dry-run", "change nothing", dry)),
                              WithShort("-j", TextOption("--jobs", "N", "workers", jobs)),
                              FlagOption("--all", "every file", dry)});
  // The three forms are separate arguments, a value joined to its letter, and a flag bundled with
  // an option whose value is the next argument.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"-n", "-j", "3"}, {"-j3", "-n"}, {"-nj", "3"}}) {
    // The reader writes into the same two variables in each round. Without the reset, a form that
    // stored nothing would pass on the values of the round before.
    dry = false;
    jobs.clear();
    std::ostringstream out, err;
    EXPECT_EQ(reader.Read(args, out, err), kContinue) << args[0] << err.str();
    EXPECT_TRUE(dry) << args[0];
    EXPECT_EQ(jobs, "3") << args[0];
  }
  // An empty description leaves out its paragraph, and the synopsis keeps to the long names. Once
  // an option has a short name, those without one are indented by four more so that the long names
  // line up, and -h is listed too.
  EXPECT_EQ(reader.Usage(),
            "Usage: prog [--dry-run] [--jobs N] [--all]\n"
            "\n"
            "  -n, --dry-run  change nothing\n"
            "  -j, --jobs N   workers\n"
            "      --all      every file\n"
            "  -h, --help     show this help\n"
            "      --version  show the version\n");
}

TEST(OptionReader, WrapsALongSynopsisUnderTheProgramName) {
  bool flag = false;
  std::vector<TOptionSpec> table;
  // Twelve flags of at least 11 characters each come to more than 130, so the synopsis cannot fit
  // the 92 that the first line may have.
  for (int i = 0; i < 12; ++i)
    table.push_back(FlagOption("--option" + std::to_string(i), "x", flag));
  const std::string usage = TOptionReader("prog", "", table).Usage();
  const std::string first = usage.substr(0, usage.find('\n'));
  EXPECT_LE(first.size(), 92u);
  // "Usage: prog " takes 12 characters, so the next line starts with 12 spaces and its first
  // bracket stands under the first one above.
  EXPECT_EQ(usage.substr(first.size() + 1, 13), "            [");
}

TEST(OptionReader, ABadCallIsOneLineAndTheUsageOnStandardErrorWithExitTwo) {
  struct TCase {
    std::vector<std::string> Args;
    const char* Line;
  };
  // An option is not taken as the value of the one before it, as in "--db --all", and an empty or
  // blank root counts as none. In the last case the bad value comes before --help and wins,
  // because the arguments are judged from left to right.
  const TCase cases[] = {
      {{"--bogus", "/c"}, "tool: unknown option: --bogus"},
      {{"--bogus=1", "/c"}, "tool: unknown option: --bogus=1"},
      {{"/c", "/d"}, "tool: more than one cache root: /d"},
      {{"--db"}, "tool: option --db needs a value"},
      {{"/c", "--db="}, "tool: option --db needs a value"},
      {{"--db", "--all", "/c"}, "tool: option --db needs a value"},
      {{"--all=yes", "/c"}, "tool: option --all takes no value"},
      {{"--jobs", "3", "/c"}, "tool: --jobs needs 1 or 2"},
      {{}, "tool: no cache root given"},
      {{""}, "tool: no cache root given"},
      {{" \t"}, "tool: no cache root given"},
      {{"--jobs", "7", "--help"}, "tool: --jobs needs 1 or 2"},
  };
  for (const TCase& c : cases) {
    const TRead read = Read(c.Args);
    EXPECT_EQ(read.Code, kExitUsage) << c.Line;
    EXPECT_EQ(read.Out, "") << c.Line;
    EXPECT_EQ(read.Err, std::string(c.Line) + "\nTry 'tool --help' for more information.\n");
  }
}

TEST(OptionReader, AnOptionalRootMayBeLeftOut) {
  const TRead read = Read({"--all"}, false);
  EXPECT_EQ(read.Code, kContinue) << read.Err;
  EXPECT_EQ(read.Options.Root, "");
}

// Two positionals take the plain arguments in their order; a third is one too many.
TEST(OptionReader, PositionalsTakeThePlainArgumentsInTheirOrder) {
  std::string root, out;
  const TOptionReader reader(
      "prog", "",
      {Positional("ROOT", "cache root", root, true), Positional("OUT", "output", out, true)});
  // Gives the first line of the error text, or an empty string when the program may go on.
  const auto read = [&reader](const std::vector<std::string>& AArgs) {
    std::ostringstream output, err;
    const int code = reader.Read(AArgs, output, err);
    return code == kContinue ? std::string() : err.str().substr(0, err.str().find('\n'));
  };
  EXPECT_EQ(read({"/c", "--", "-o"}), "");
  EXPECT_EQ(root, "/c");
  EXPECT_EQ(out, "-o");
  // root and out still hold "/c" and "-o" from the first call, yet the output counts as missing:
  // what an earlier call stored does not stand in for an argument.
  EXPECT_EQ(read({"/c"}), "prog: no output given");
  EXPECT_EQ(read({}), "prog: no cache root given");
  // The surplus argument is reported under the description of the last positional, here "output".
  EXPECT_EQ(read({"/c", "a", "b"}), "prog: more than one output: b");
  EXPECT_NE(reader.Usage().find("Usage: prog ROOT OUT\n"), std::string::npos);
}

TEST(OptionReader, WithoutAPositionalEveryPlainArgumentIsABadCall) {
  bool flag = false;
  std::ostringstream out, err;
  EXPECT_EQ(TOptionReader("prog", "", {FlagOption("--x", "x", flag)}).Read({"file"}, out, err),
            kExitUsage);
  EXPECT_EQ(err.str().substr(0, err.str().find('\n')), "prog: unexpected argument: file");
}

TEST(ProgramShell, ErrorLineNamesProgramKindAndMessage) {
  EXPECT_EQ(ErrorLine("quillscan", {"EInOutError", "File not found"}),
            "quillscan: [EInOutError] File not found");
  std::ostringstream err;
  // ReportCurrentException is handed no exception, so it has to be called inside the handler,
  // while one is being handled. It adds the line end that ErrorLine leaves out.
  try {
    throw EConvertError("bad number");
  } catch (...) {
    EXPECT_EQ(ReportCurrentException("tool", err), kExitFailed);
  }
  EXPECT_EQ(err.str(), "tool: [EConvertError] bad number\n");
}

TEST(ProgramShell, RunMainRunsTheBodyOnlyForARunAndReportsWhatEscapesIt) {
  const char* help[] = {"tool", "--help"};
  const char* run[] = {"tool", "/c"};
  TToolOptions options;
  bool ran = false;
  testing::internal::CaptureStdout();
  // The comma expression sets ran and returns 7, so a body run by mistake would show both in the
  // flag and in the exit code.
  EXPECT_EQ(RunMain(ToolReader(options), 2, help, [&] { return ran = true, 7; }), kExitOk);
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(ran);
  EXPECT_EQ(RunMain(ToolReader(options), 2, run, [] { return 7; }), 7);
  testing::internal::CaptureStderr();
  // The body only throws, so without the written return type the lambda would return void and give
  // no exit code.
  EXPECT_EQ(
      RunMain(ToolReader(options), 2, run, []() -> int { throw EInOutError("File not found"); }),
      kExitFailed);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "tool: [EInOutError] File not found\n");
}

}  // namespace
