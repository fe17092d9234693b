// The in-place save of a settings file, for a folder that takes no new file: the file's
// own bytes are overwritten. Its system calls go through TRewriteCalls, which tests fill
// with calls that fail where they choose.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <string>
#include <string_view>

// The system calls that change the file.
struct TRewriteCalls {
  ssize_t (*PWrite)(int, const void*, size_t, off_t) = ::pwrite;
  int (*FTruncate)(int, off_t) = ::ftruncate;
  int (*FSync)(int) = ::fsync;
};

// Overwrites the regular file APath with ABytes in place and flushes it; returns errno on
// failure, else 0.
[[nodiscard]] int RewriteInPlace(const std::string& APath, std::string_view ABytes,
                                 const TRewriteCalls& ACalls = {});
