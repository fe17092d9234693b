// The test hooks of a program, read once from the environment by its main and handed
// down to the runs, loops, repairs, jobs and window actions that act on them; all off in
// normal use. The tests set the variables on the real programs to act on a run with files
// under way, outcomes not yet stored, repairs half done, or workers that crash.
#pragma once

#include <chrono>
#include <string>

struct TTestControl {
  // QUILLVERIFY_TEST_PAUSE_MS: every verification waits this long first.
  std::chrono::milliseconds VerifyPause{0};
  // QUILLVERIFY_TEST_WRITER_HOLD_MS: every transaction of verify outcomes waits this long first.
  std::chrono::milliseconds WriterHold{0};
  // QUILLVERIFY_TEST_CRASH_ON: a verify worker aborts on a file whose name ends in this.
  std::string VerifyCrashOn;
  // QUILLREPAIR_TEST_PAUSE: every repair stops at this step (see TRepairTestHook).
  std::string RepairPause;
  // QUILLREPAIR_TEST_CRASH: a salvage worker aborts on a file whose name ends in this.
  std::string SalvageCrashOn;
  // QUILLVIEW_TEST_SCAN_PAUSE_MS: the window's scan waits this long before every file.
  std::chrono::milliseconds ScanPause{0};
  // QUILLEXPORT_TEST_PAUSE_MS: every read of a page of a tile file's records waits this
  // long first.
  std::chrono::milliseconds ExportPause{0};
  // QUILLEXPORT_TEST_CRASH_ON: a tile records worker aborts on a file whose name ends in
  // this.
  std::string ExportCrashOn;
};

// Returns the hooks the environment asks for; a variable not set leaves its hook off.
TTestControl TestControlFromEnvironment();

// Aborts the process, as libdb does on some damaged files, when ATail is not empty and
// AFileName ends with it.
void AbortIfNameEndsWith(const std::string& ATail, const std::string& AFileName);
