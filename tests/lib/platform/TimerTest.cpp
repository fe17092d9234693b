/*
 * Checks the counter behind the timer interface: its fixed frequency, readings that do not go
 * back, and the refusal of a zero frequency.
 */
#include <gtest/gtest.h>

#include "u_Exceptions.h"
#include "u_TimerByQueryPerformanceCounter.h"

namespace {

TEST(Timer, FactoryGivesAMonotonicNanosecondCounter) {
  const ITimerPtr timer = CreatePerformanceCounterTimer();
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->GetFrequency(), 1000000000);
  int64_t last = timer->GetCounter();
  for (int i = 0; i < 1000; ++i) {
    const int64_t now = timer->GetCounter();
    // Two readings may fall on the same tick, so equal values pass.
    ASSERT_GE(now, last);
    last = now;
  }
  EXPECT_EQ(timer->GetFrequency(), 1000000000);
}

TEST(Timer, ConstructorKeepsTheFrequencyAndRefusesZero) {
  EXPECT_EQ(TTimerByQueryPerformanceCounter(25).GetFrequency(), 25);
  try {
    TTimerByQueryPerformanceCounter timer(0);
    FAIL() << "no exception";
  } catch (const EAssertionFailed& e) {
    // The whole message is compared, including the unit name and number in it.
    EXPECT_EQ(e.Message(), "Assertion failure (u_TimerByQueryPerformanceCounter, line 52)");
  }
}

}  // namespace
