// Tests of access rights, which root passes whatever the rights say: as root, the test
// runs again in a child process of the same test program as the user nobody (setpriv),
// and the child's result is the test's result.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ProcessRunner.h"

// Returns false when not root: the test goes on here. As root, runs the current test
// as nobody, expects it to pass (not skip) and returns true: the caller returns.
inline bool RerunAsNobody() {
  if (!RunningAsRoot()) return false;
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  TProcessSetup setup;
  setup.Unprivileged = true;
  const TProcessResult run = RunProcess({std::filesystem::read_symlink("/proc/self/exe").string(), filter}, setup);
  EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  EXPECT_NE(run.Out.find("[  PASSED  ] 1 test."), std::string::npos) << run.Out << run.Err;
  return true;
}
