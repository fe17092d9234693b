#include "u_StandardStreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

void HoldClosedStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open returns the lowest free number, which is fd, as the lower ones are open.
    const int held = open("/dev/null", O_PATH);
    if (held >= 0 && held != fd) close(held);
  }
}

void UseBinaryStandardStreams() {}

bool IsTerminal(int AFd) { return isatty(AFd) == 1; }
