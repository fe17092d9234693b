// The owner of a file descriptor, on real descriptors of /dev/null.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "u_FileDescriptor.h"

namespace {

// F_GETFD only reads the descriptor's flags and fails on a number that is not open.
bool IsOpenFd(int AFd) { return fcntl(AFd, F_GETFD) != -1; }

TEST(FileDescriptor, ClosesWhenItGoesAndKeepsErrno) {
  int fd = -1;
  {
    const TFileDescriptor held(open("/dev/null", O_RDONLY | O_CLOEXEC));
    fd = held.Get();
    ASSERT_TRUE(held.IsOpen());
    // Set last in the block, so only the closing at its end could change it.
    errno = ENOSPC;
  }
  // Must come before IsOpenFd, whose failing fcntl sets errno itself.
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_FALSE(IsOpenFd(fd));
}

TEST(FileDescriptor, CloseTellsTheCloseResultAndHoldsNothingAfter) {
  TFileDescriptor none;
  EXPECT_TRUE(none.Close());
  TFileDescriptor held(open("/dev/null", O_RDONLY | O_CLOEXEC));
  const int fd = held.Get();
  EXPECT_TRUE(held.Close());
  EXPECT_FALSE(held.IsOpen());
  EXPECT_FALSE(IsOpenFd(fd));
  // Takes over a number already closed, so the close fails.
  TFileDescriptor stale(fd);
  EXPECT_FALSE(stale.Close());
  EXPECT_EQ(errno, EBADF);
}

}  // namespace
