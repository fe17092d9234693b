// TFileDescriptor: owns an open file descriptor and closes it when it goes, leaving errno
// as it was, so that a path that returns or raises with errno's reason may hold one.
// Where the close's own result matters, Close closes it earlier and tells it.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <utility>

class TFileDescriptor {
 public:
  TFileDescriptor() = default;
  // Holds AFd; a negative one (that of a failed open) is no descriptor.
  explicit TFileDescriptor(int AFd) : FFd(AFd) {}
  ~TFileDescriptor() { Reset(); }
  TFileDescriptor(TFileDescriptor&& AOther) noexcept : FFd(std::exchange(AOther.FFd, -1)) {}
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;

  int Get() const { return FFd; }
  bool IsOpen() const { return FFd >= 0; }
  // Closes the descriptor held, errno kept, and holds AFd instead.
  void Reset(int AFd = -1) noexcept {
    if (FFd >= 0) {
      const int error = errno;
      close(FFd);
      errno = error;
    }
    FFd = AFd;
  }
  // Closes the descriptor now, which it holds no longer either way; returns whether the
  // close succeeded (true when none was held), else errno tells why.
  bool Close() {
    const int fd = std::exchange(FFd, -1);
    return fd < 0 || close(fd) == 0;
  }

 private:
  int FFd = -1;
};
