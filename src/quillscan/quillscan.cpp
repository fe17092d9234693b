// quillscan: the cache scan of the inspector without a window; rows and totals on stdout.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "u_Exceptions.h"
#include "u_QuillScanOptions.h"
#include "u_QuillScanRun.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  TQuillScanOptions options;
  const int parsed =
      ParseQuillScanArgs({argv + 1, argv + argc}, options, std::cout, std::cerr);
  if (parsed != kContinue) return parsed;
  try {
    return RunQuillScan(options, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
  } catch (...) {
    std::cerr << kErrorPrefix << DescribeCurrentException().Message << "\n";
    return kExitFailure;
  }
}
