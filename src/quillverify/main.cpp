// quillverify: verifies the tile files of a cache with Berkeley DB and records the
// outcomes in the verification database.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>

#include "u_InterruptFlag.h"
#include "u_ProgramShell.h"
#include "u_VerifyOptions.h"
#include "u_VerifyRun.h"

namespace {

// Test hook: QUILLVERIFY_TEST_PAUSE_MS makes every verification wait that long first, so
// that a test can interrupt a run with files under way.
std::chrono::milliseconds TestPause() {
  const char* text = std::getenv("QUILLVERIFY_TEST_PAUSE_MS");
  return std::chrono::milliseconds(text != nullptr ? std::max(0L, std::atol(text)) : 0L);
}

}  // namespace

int main(int argc, char** argv) {
  TVerifyOptions options;
  return RunMain(VerifyOptionReader(options), argc, argv, [&options] {
    TInterruptFlag interrupt;
    return TVerifyRun(options, TestPause(), std::cout, std::cerr, interrupt.Flag()).Execute();
  });
}
