/*
 * Reads the monotonic clock as one nanosecond count, and the factory tries one reading first so
 * that a timer is made only where the clock works.
 */
#include "u_TimerByQueryPerformanceCounter.h"

#include <time.h>

#include "u_Exceptions.h"

namespace {

// The line its failure names, a fixed part of the message.
constexpr int kZeroFrequencyLine = 52;

constexpr int64_t kNanosecondsPerSecond = 1000000000;

bool ReadMonotonicClock(int64_t& ATicks) {
  timespec ts{};
  if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0) return false;
  // The seconds are widened before the multiplication, so a 32-bit time_t cannot overflow it: 5 s
  // and 20 ns give 5000000020.
  ATicks = static_cast<int64_t>(ts.tv_sec) * kNanosecondsPerSecond + ts.tv_nsec;
  return true;
}

int64_t CheckedFrequency(int64_t AFreq) {
  Assert(AFreq != 0, "u_TimerByQueryPerformanceCounter", kZeroFrequencyLine);
  return AFreq;
}

}  // namespace

TTimerByQueryPerformanceCounter::TTimerByQueryPerformanceCounter(int64_t AFreq)
    : FFreq(CheckedFrequency(AFreq)) {}

int64_t TTimerByQueryPerformanceCounter::GetFrequency() const { return FFreq; }

int64_t TTimerByQueryPerformanceCounter::GetCounter() const {
  // Stays 0 when the clock cannot be read; the caller is not told.
  int64_t ticks = 0;
  ReadMonotonicClock(ticks);
  return ticks;
}

ITimerPtr CreatePerformanceCounterTimer() {
  int64_t scratch = 0;
  if (!ReadMonotonicClock(scratch)) return nullptr;
  return std::make_shared<TTimerByQueryPerformanceCounter>(kNanosecondsPerSecond);
}
