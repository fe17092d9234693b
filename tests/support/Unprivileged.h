// Running a test as an unprivileged user, where file rights matter: as root, the test runs
// again in a child of the same test program as nobody (ProcessRunner's setpriv), and its
// result is checked here; as any other user it runs in place.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "ProcessRunner.h"

// Returns whether the calling test is to run its body in this process. As root, runs the
// test in the unprivileged child, expects it to pass, and returns false.
inline bool RunsUnprivileged() {
  if (!RunningAsRoot()) return true;
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  char exe[PATH_MAX] = {};
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) {
    ADD_FAILURE() << "cannot find the test program";
    return false;
  }
  TProcessSetup setup;
  setup.WorkDir = "/";  // the test's current folder may be closed to the child
  setup.Unprivileged = true;
  const TProcessResult run =
      RunProcess({std::string(exe, static_cast<size_t>(n)),
                  std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name()},
                 setup);
  EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  EXPECT_NE(run.Out.find("[  PASSED  ] 1 test."), std::string::npos) << "not run: " << run.Out;
  return false;
}
