/*
 * Turns environment variables into the fields of a TTestControl, where an empty text or a zero
 * wait means off, and aborts the process on a matching file name.
 */
#include "u_TestControl.h"

#include <algorithm>
#include <cstdlib>

namespace {

std::string TextOf(const char* AName) {
  const char* text = std::getenv(AName);
  return text != nullptr ? text : "";
}

// Not set, no number or negative: 0.
std::chrono::milliseconds MillisecondsOf(const char* AName) {
  // atol reads the leading digits and stops at the first other character, so "250ms" gives 250,
  // while "-5" is raised to 0.
  return std::chrono::milliseconds(std::max(0L, std::atol(TextOf(AName).c_str())));
}

}  // namespace

TTestControl TestControlFromEnvironment() {
  TTestControl control;
  control.VerifyPause = MillisecondsOf("QUILLVERIFY_TEST_PAUSE_MS");
  control.WriterHold = MillisecondsOf("QUILLVERIFY_TEST_WRITER_HOLD_MS");
  control.VerifyCrashOn = TextOf("QUILLVERIFY_TEST_CRASH_ON");
  control.RepairPause = TextOf("QUILLREPAIR_TEST_PAUSE");
  control.SalvageCrashOn = TextOf("QUILLREPAIR_TEST_CRASH");
  control.ScanPause = MillisecondsOf("QUILLVIEW_TEST_SCAN_PAUSE_MS");
  control.ExportPause = MillisecondsOf("QUILLEXPORT_TEST_PAUSE_MS");
  control.ExportCrashOn = TextOf("QUILLEXPORT_TEST_CRASH_ON");
  return control;
}

void AbortIfNameEndsWith(const std::string& ATail, const std::string& AFileName) {
  // Every string ends with the empty string, so without the first test an unset hook would abort
  // on any name.
  if (!ATail.empty() && AFileName.ends_with(ATail)) std::abort();
}
