// The job kinds of the test worker program, far above the project's own.
#pragma once

#include <cstdint>

inline constexpr uint32_t kEcho = 1000;     // replies "<worker pid>:<payload>"
inline constexpr uint32_t kCrash = 1001;    // aborts
inline constexpr uint32_t kHang = 1002;     // never answers
inline constexpr uint32_t kRaise = 1003;    // raises
inline constexpr uint32_t kOpenFds = 1004;  // replies the descriptors above 3 it has open
inline constexpr uint32_t kUnknown = 1005;
