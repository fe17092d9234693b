// quillscan: the cache scan of the inspector without a window; rows and totals on stdout.
// Ctrl-C stops the scan between two rows.
#include <unistd.h>

#include <iostream>

#include "u_InterruptFlag.h"
#include "u_ProgramShell.h"
#include "u_QuillScanOptions.h"
#include "u_QuillScanRun.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  TQuillScanOptions options;
  return RunMain(QuillScanOptionReader(options), argc, argv, [&options] {
    const TInterruptFlag interrupt;
    return RunQuillScan(options, std::cout, std::cerr, isatty(STDERR_FILENO) == 1,
                        interrupt.Flag());
  });
}
