// The exit statuses of every quillmap program.
#pragma once

inline constexpr int kExitOk = 0;             // the run completed
inline constexpr int kExitFailed = 1;         // the run failed, or did only part of its work
inline constexpr int kExitUsage = 2;          // a bad command line
inline constexpr int kExitDamageFound = 3;    // the run completed and found damaged files
inline constexpr int kExitInterrupted = 130;  // stopped by Ctrl-C
