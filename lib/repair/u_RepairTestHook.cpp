/*
 * Holds the calling thread at one chosen step, looking at the stop flag every 5 ms until it is set
 * or 60 seconds have passed.
 */
#include "u_RepairTestHook.h"

#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

constexpr auto kLongest = std::chrono::seconds(60);
constexpr auto kTick = std::chrono::milliseconds(5);

}  // namespace

void TRepairTestHook::At(std::string_view AStep, const std::string& AFileName) const {
  if (FStep.empty() || AStep != FStep) return;
  // One write, so that lines of several threads do not mix.
  const std::string line = "quillrepair: test pause at " + FStep + ": " + AFileName + "\n";
  // Without its line on standard error a test could not see the pause, so there is none.
  if (write(STDERR_FILENO, line.data(), line.size()) < 0) return;
  const auto until = std::chrono::steady_clock::now() + kLongest;
  while (!FStop.load() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(kTick);
}
