// Running a test as an unprivileged user, where file rights matter: as root, the test runs
// again in a child of the same test program under setpriv as user and group 65534, and its
// result is checked here; as any other user it runs in place.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

// Returns whether the calling test is to run its body in this process. As root, runs the
// test in the unprivileged child, expects it to pass, and returns false.
inline bool RunsUnprivileged() {
  if (geteuid() != 0) return true;
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  char exe[PATH_MAX] = {};
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) {
    ADD_FAILURE() << "cannot find the test program";
    return false;
  }
  // The child starts in "/": the test's current folder may be closed to it.
  const std::string command = "cd / && setpriv --reuid=65534 --regid=65534 --clear-groups '" +
                              std::string(exe, static_cast<size_t>(n)) + "' --gtest_filter='" +
                              info->test_suite_name() + "." + info->name() + "' 2>&1";
  std::string output;
  if (FILE* child = popen(command.c_str(), "r")) {
    char chunk[4096];
    size_t got = 0;
    while ((got = fread(chunk, 1, sizeof chunk, child)) > 0) output.append(chunk, got);
    EXPECT_EQ(pclose(child), 0) << output;
  } else {
    ADD_FAILURE() << "cannot start " << command;
  }
  return false;
}
