// The shared shell of the real programs: an answer to --help or --version that could not
// be written is no answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProcessRunner.h"

namespace {

TEST(ProgramShell, AnswerToAFullDiskFailsWithOneLine) {
  std::vector<std::string> programs = {"quillverify", "quillscan", "quillrepair", "quillexport"};
#ifdef QUILL_TEST_QUILLVIEW
  programs.push_back("quillview");
#endif
  for (const std::string& program : programs) {
    for (const char* option : {"--help", "--version"}) {
      SCOPED_TRACE(program + " " + option);
      const std::string path = BuiltProgram(program);
      EXPECT_EQ(RunProcess({path, option}).ExitCode, 0);
      const TProcessResult full =
          RunProcess({"sh", "-c", "exec \"$0\" \"$1\" > /dev/full", path, option});
      EXPECT_EQ(full.ExitCode, 1);
      EXPECT_EQ(full.Err, program + ": [EInOutError] Disk full\n");
    }
  }
}

}  // namespace
