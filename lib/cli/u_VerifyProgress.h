// The progress bar of a run on standard error: files done of total, rate and time left,
// redrawn in place at most five times a second. Shown only when the stream is a terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

class TVerifyProgress {
 public:
  // AShown false makes every call a no-op.
  TVerifyProgress(int64_t ATotal, std::FILE* AStream, bool AShown);

  // Redraws the bar for ADone files when the last drawing is old enough, or at once
  // when AForce is set.
  void Show(int64_t ADone, bool AForce = false);
  // Clears the bar's line, e.g. before other output; the next Show draws it again.
  void Hide();

 private:
  const int64_t FTotal;
  std::FILE* const FStream;
  const bool FShown;
  const std::chrono::steady_clock::time_point FStart;
  std::chrono::steady_clock::time_point FLastDrawn;
  bool FVisible = false;
};

// Returns the bar's text, e.g. "[#####...............]  250/1000  50.0 files/s  0:15 left".
std::string FormatProgress(int64_t ADone, int64_t ATotal, double ASeconds);
