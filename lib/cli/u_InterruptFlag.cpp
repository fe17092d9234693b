/*
 * Routes SIGINT to one process-wide atomic flag while an object lives; the constructor saves the
 * earlier action for the destructor.
 */
#include "u_InterruptFlag.h"

namespace {

std::atomic<bool> gInterrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set in a signal handler");

void OnInterrupt(int) { gInterrupted.store(true); }

}  // namespace

TInterruptFlag::TInterruptFlag() {
  // Cleared before the handler is installed, so a signal caught by it is not wiped out.
  gInterrupted.store(false);
  struct sigaction action = {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigaction(SIGINT, &action, &FOldAction);
}

TInterruptFlag::~TInterruptFlag() { sigaction(SIGINT, &FOldAction, nullptr); }

const std::atomic<bool>& TInterruptFlag::Flag() const { return gInterrupted; }
