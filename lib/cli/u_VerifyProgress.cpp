/*
 * Keeps a one-line progress bar up to date in place on a stream. Show measures the time since
 * construction, has FormatProgress build the text and writes it over the old line, while Hide
 * wipes the line. Both depend on FVisible, which is true while a bar stands there: without one
 * Hide writes nothing, and the next Show draws without waiting for the redraw interval.
 */
#include "u_VerifyProgress.h"

#include <algorithm>

namespace {

constexpr int kBarWidth = 20;
constexpr auto kRedrawInterval = std::chrono::milliseconds(200);

std::string FormatTimeLeft(double ASeconds) {
  // Rounds to the nearest second, so 59.6 becomes 60 and prints as 1:00.
  const auto total = static_cast<int64_t>(ASeconds + 0.5);
  char text[32];
  if (total >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(total / 3600),
                  static_cast<long long>(total / 60 % 60), static_cast<long long>(total % 60));
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(total / 60),
                  static_cast<long long>(total % 60));
  }
  return text;
}

}  // namespace

std::string FormatProgress(int64_t ADone, int64_t ATotal, double ASeconds) {
  const int64_t total = std::max<int64_t>(ATotal, 1);
  // Capping ADone at total keeps the count of dots from going negative when more files are done
  // than announced; 250 of 1000 gives 250 * 20 / 1000 = 5 marks.
  const int filled = static_cast<int>(std::min<int64_t>(ADone, total) * kBarWidth / total);
  std::string text = "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') + "]  ";
  text += std::to_string(ADone) + "/" + std::to_string(ATotal);
  const double rate = ASeconds > 0 ? static_cast<double>(ADone) / ASeconds : 0;
  char tail[64];
  std::snprintf(tail, sizeof tail, "  %.1f files/s", rate);
  text += tail;
  // With a rate of 0 the division has no usable result, so dashes stand in until a file is done.
  text += rate > 0 ? "  " + FormatTimeLeft(static_cast<double>(ATotal - ADone) / rate) + " left"
                   : std::string("  --:-- left");
  return text;
}

TVerifyProgress::TVerifyProgress(int64_t ATotal, std::FILE* AStream, bool AShown)
    : FTotal(ATotal), FStream(AStream), FShown(AShown), FStart(std::chrono::steady_clock::now()) {}

void TVerifyProgress::Show(int64_t ADone, bool AForce) {
  if (!FShown) return;
  const auto now = std::chrono::steady_clock::now();
  if (FVisible && !AForce && now - FLastDrawn < kRedrawInterval) return;
  const double seconds = std::chrono::duration<double>(now - FStart).count();
  // The escape sequence erases to the end of the line, so a shorter text leaves no tail of a
  // longer one.
  std::fprintf(FStream, "\r%s\033[K", FormatProgress(ADone, FTotal, seconds).c_str());
  std::fflush(FStream);
  FLastDrawn = now;
  FVisible = true;
}

void TVerifyProgress::Hide() {
  if (!FShown || !FVisible) return;
  std::fprintf(FStream, "\r\033[K");
  std::fflush(FStream);
  FVisible = false;
}
