// Ctrl-C for a run: while a TInterruptFlag lives, the first SIGINT only sets its flag, so
// the run can stop cleanly; the handler is then reset, and a second Ctrl-C ends the
// process as usual. One object at a time.
#pragma once

#include <signal.h>

#include <atomic>

class TInterruptFlag {
 public:
  TInterruptFlag();
  // Puts the earlier SIGINT action back.
  ~TInterruptFlag();
  TInterruptFlag(const TInterruptFlag&) = delete;
  TInterruptFlag& operator=(const TInterruptFlag&) = delete;

  // Returns the flag that SIGINT sets.
  const std::atomic<bool>& Flag() const;

 private:
  struct sigaction FOldAction;
};
