// The in-place save of a settings file, for a folder that takes no new file: the file's
// own bytes are overwritten so that a failure leaves the old text or the new one, never a
// mix. The space is reserved first, so that a full disk fails the save before a byte
// changes; the new bytes are padded with blanks to at least the old size, so that no
// truncation is needed (the ini reader drops blanks at the end of a line, and a line of
// blanks); a write or sync that still fails has the old bytes put back the same way. The
// padding is cut off once the text is on disk, where the file system lets it, so a file
// grows no larger than its largest text. Only a crash during the write can leave a mix.
// The system calls that change the file go through TRewriteCalls, which tests fill with
// calls that fail where they choose.
#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>
#include <string_view>

// The system calls that change the file.
struct TRewriteCalls {
  ssize_t (*PWrite)(int, const void*, size_t, off_t) = ::pwrite;
  int (*FTruncate)(int, off_t) = ::ftruncate;
  int (*FSync)(int) = ::fsync;
  int (*FAllocate)(int, int, off_t, off_t) = ::fallocate;
};

// What a rewrite did.
struct TRewriteResult {
  int Error = 0;         // errno of the step that failed; 0: the new text is on disk
  bool PutBack = false;  // new bytes had been written, and the old ones are back
  int PutBackError = 0;  // errno of a putting back that failed: the file may hold both
};

// Replaces the bytes AOld of the regular file open for writing as AFd with ANew.
// Blanks are in the encoding that each text's byte-order mark names.
[[nodiscard]] TRewriteResult RewriteInPlace(int AFd, std::string_view AOld, std::string_view ANew,
                                            const TRewriteCalls& ACalls = {});

// Returns why a rewrite failed and what became of the old text, for a message; "" for one
// that did not fail.
std::string RewriteFailureText(const TRewriteResult& AResult);
