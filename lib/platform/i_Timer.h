// ITimer: a tick source for measuring how long single operations take. A duration in
// seconds is (later GetCounter - earlier GetCounter) / GetFrequency. Safe on any thread.
#pragma once

#include <cstdint>
#include <memory>

class ITimer {
 public:
  virtual ~ITimer() = default;
  // Returns the ticks per second; fixed for the life of the timer, never 0.
  virtual int64_t GetFrequency() const = 0;
  // Returns the tick count now; it never runs backwards.
  virtual int64_t GetCounter() const = 0;
};

using ITimerPtr = std::shared_ptr<ITimer>;
