// The timer over the system's monotonic clock, counted in nanoseconds, and the factory
// that is the only place where the program makes a timer.
#pragma once

#include <cstdint>

#include "i_Timer.h"

class TTimerByQueryPerformanceCounter final : public ITimer {
 public:
  // REQUIRES: AFreq != 0 (else EAssertionFailed).
  explicit TTimerByQueryPerformanceCounter(int64_t AFreq);
  int64_t GetFrequency() const override;
  int64_t GetCounter() const override;

 private:
  int64_t FFreq;
};

// Returns a timer when the monotonic clock can be read, else nullptr; never raises.
ITimerPtr CreatePerformanceCounterTimer();
