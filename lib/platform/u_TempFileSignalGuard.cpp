/*
 * Keeps the path and the earlier signal actions in static data, because a signal handler is given
 * no object to work on. The constructor copies the path, arms the guard and only then installs the
 * handler. The destructor disarms it and restores what was installed.
 */
#include "u_TempFileSignalGuard.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];

// The handler may only touch plain static data.
char gPath[PATH_MAX];
volatile sig_atomic_t gArmed = 0;
struct sigaction gOldActions[kSignalCount];
bool gInstalled[kSignalCount];

extern "C" void RemoveTempFileAndRaise(int ASignal) {
  if (gArmed) ::unlink(gPath);
  gArmed = 0;
  ::signal(ASignal, SIG_DFL);
  ::raise(ASignal);  // delivered when the handler returns
}

}  // namespace

TTempFileSignalGuard::TTempFileSignalGuard(const std::string& APath) {
  if (APath.size() >= sizeof gPath) return;
  std::memcpy(gPath, APath.c_str(), APath.size() + 1);
  gArmed = 1;
  struct sigaction action {};
  action.sa_handler = RemoveTempFileAndRaise;
  sigemptyset(&action.sa_mask);
  // Blocks all three during the handler, so a second signal cannot break in between the unlink and
  // the raise.
  for (const int signal : kSignals) sigaddset(&action.sa_mask, signal);
  for (size_t i = 0; i < kSignalCount; ++i) {
    // The old action is read first because an ignored signal, as under nohup, must stay ignored.
    gInstalled[i] = ::sigaction(kSignals[i], nullptr, &gOldActions[i]) == 0 &&
                    gOldActions[i].sa_handler != SIG_IGN &&
                    ::sigaction(kSignals[i], &action, nullptr) == 0;
  }
}

TTempFileSignalGuard::~TTempFileSignalGuard() {
  // Disarmed first: a signal that arrives before the old actions are back then leaves the file
  // alone.
  gArmed = 0;
  for (size_t i = 0; i < kSignalCount; ++i) {
    if (gInstalled[i]) ::sigaction(kSignals[i], &gOldActions[i], nullptr);
    gInstalled[i] = false;
  }
}
