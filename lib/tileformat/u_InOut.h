// The dump cleaner's line reader and line writer: standard input and output until a file
// is opened, large blocks read and written with read()/write(). Lines end with LF, with a
// run of CRs and an LF (CR LF, and CR CR LF as a text converted twice has), or with a lone
// CR; a line longer than the reader's limit is skipped as it streams by, so memory stays
// bounded. A file output is written to a temporary file beside it and
// renamed over it only by Close, so that a failed or killed run leaves the file as it
// was (and a run ended by SIGINT, SIGTERM or SIGHUP no temporary file); any other output
// that is not closed ends with kFailedRunLine, which db5.3_load refuses. Failures raise EInOutError
// with the messages of InOutErrorMessage; that of a folder sync failed after the rename
// adds that the new file is in place, and a temporary file that cannot be made beside an
// existing file says so with the system's reason.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "u_Exceptions.h"
#include "u_FileAccess.h"
#include "u_FileDescriptor.h"
#include "u_FileReplacement.h"

class TTempFileSignalGuard;

inline constexpr size_t kInOutBlockSize = 1 << 20;
// The longest line read whole: 64 MiB of text, a record part of 32 MiB.
inline constexpr size_t kMaxLineLength = size_t{1} << 26;
// How much of an overlong line ReadLine returns.
inline constexpr size_t kLongLineKept = 64;
// The last line of an output that was not closed, after an empty line. db5.3_load stops
// with "unexpected format" or "unexpected end of input data or key/data pair" on it.
inline constexpr std::string_view kFailedRunLine =
    "quillscrub: the run failed; this dump is incomplete";
// The middle part of a temporary output file's name: FILE.quillscrub-incomplete-XXXXXX.
inline constexpr std::string_view kTempFileInfix = ".quillscrub-incomplete-";

class TInputReader {
 public:
  // Reads AFd (standard input by default) until Open; ABlockSize is the size of a read,
  // AMaxLineLength the length of the longest line that is read whole.
  explicit TInputReader(int AFd = STDIN_FILENO, size_t ABlockSize = kInOutBlockSize,
                        size_t AMaxLineLength = kMaxLineLength);
  TInputReader(const TInputReader&) = delete;
  TInputReader& operator=(const TInputReader&) = delete;

  // Opens an existing file for reading in place of the current input.
  void Open(const std::string& AFileName);
  // Closes an opened file; raises EInOutError when closing fails.
  void Close();
  // Returns the next line without its line end and with every leading and trailing
  // character of code 0 to 32 removed; empty at the end of the input. Of a line longer
  // than the limit, returns its first kLongLineKept characters after the leading ones
  // of code 0 to 32, and LineTooLong is true; the rest of it is skipped by the next call
  // (or IsEof). The text stays valid until the next call.
  std::string_view ReadLine();
  // Returns true when the last line read was longer than the limit.
  bool LineTooLong() const { return FLineTooLong; }
  // Returns true when no further character can be read.
  bool IsEof();
  // Returns the descriptor read from.
  int Fd() const { return FFd; }

 private:
  // Keeps the unread bytes, makes room for a block and reads it; returns false at the end.
  bool Fill();
  // Consumes the line of AEnd bytes at FPos and the LF or CR that ends it.
  void ConsumeLine(size_t AEnd);
  // After a line ended by a CR, consumes the CRs that follow it: with an LF after them,
  // they and the LF are part of that line end; otherwise each is a lone CR, the end of
  // an empty line, counted in FLoneReturns. Reads as far as the run goes.
  void TakeReturnRun();
  // Keeps the start of the overlong line at FPos and drops what was read of it; the
  // rest is skipped by the next read, so an endless line does not hold up the caller.
  std::string_view SkipLongLine();
  // Reads past the end of the overlong line being skipped.
  void SkipRestOfLongLine();
  // Keeps the start of an overlong line and returns it.
  std::string_view KeepLongLineStart(const char* AStart, size_t ASize);

  struct TFreeBuffer {
    void operator()(char* ABuffer) const noexcept;
  };

  int FFd;
  TFileDescriptor FOpenedFile;  // the file that Open opened, FFd then
  bool FEof = false;
  bool FAfterReturn = false;  // the last line ended with a CR; TakeReturnRun is to follow
  int64_t FLoneReturns = 0;   // lone CRs read: empty lines still to be returned
  bool FLineTooLong = false;
  bool FInLongLine = false;  // the rest of an overlong line is still to be skipped
  size_t FBlockSize;
  size_t FMaxLineLength;
  // malloc'd, so that a buffer grown for a long line is enlarged by realloc (for large
  // blocks a remap, without a copy and without touching the pages not yet read into).
  std::unique_ptr<char, TFreeBuffer> FBuffer;
  size_t FCapacity;
  size_t FPos = 0;  // first unread byte
  size_t FEnd = 0;  // end of the bytes read
  std::string FLongLineStart;
};

class TOutputWriter {
 public:
  // Writes to AFd (standard output by default) until Open; output is kept in a buffer of
  // ABlockSize bytes.
  explicit TOutputWriter(int AFd = STDOUT_FILENO, size_t ABlockSize = kInOutBlockSize);
  // Without a successful Close the output is abandoned: a temporary file is removed, any
  // other output gets the buffered text, an empty line and kFailedRunLine (nothing when
  // Open failed: no output was made). Errors here are dropped.
  ~TOutputWriter();
  TOutputWriter(const TOutputWriter&) = delete;
  TOutputWriter& operator=(const TOutputWriter&) = delete;

  // Writes to the file from now on: a regular file or a new one by way of a temporary
  // file in its folder (the target of a link is replaced); a device, pipe or the like
  // directly. REQUIRES: nothing written yet, not opened before.
  void Open(const std::string& AFileName);
  // Completes the output: writes the buffered text; a temporary file is synced, renamed
  // over the file and the folder synced; an opened file is closed. Raises EInOutError;
  // where only the folder's sync failed, its message says that the new file is in place.
  void Close();
  // Writes the text.
  void Write(std::string_view AText);
  // Writes the text and a line feed.
  void WriteLine(std::string_view AText);
  // Writes a blank, the hexadecimal text with A-F in lower case, and a line feed.
  // REQUIRES: the text holds hexadecimal digits only.
  void WriteHexLine(std::string_view AText);
  // Writes the buffered text.
  void Flush();
  // Returns true when the output is the regular file that AFd reads.
  bool IsFileOf(int AFd) const;
  // Returns true when a file put at APath (links followed) would take the output's
  // place: APath names the regular file the output writes or is to replace, or the name
  // that its new file is to take.
  bool WouldBeReplacedBy(const std::string& APath) const;

 private:
  void OpenTemporary(const std::string& AFileName, const TFileState* AOld);
  void WriteAll(const char* AData, size_t ASize);
  // Starts writing back what was written since the last call, so that Close's sync
  // waits for little.
  void StartWriteBack();
  void Abandon() noexcept;

  int FFd;
  TFileDescriptor FOpenedFile;  // the file that Open opened, FFd then
  bool FClosed = false;
  // Standard output, or a device or pipe that Open opened; not an output Open failed on.
  bool FMarkWhenAbandoned = true;
  size_t FBlockSize;
  std::unique_ptr<char[]> FBuffer;
  size_t FUsed = 0;
  // Returns whether the output goes to a temporary file that replaces the file.
  bool Replacing() const { return !FReplacement.TemporaryName().empty(); }

  TFileReplacement FReplacement;  // the temporary file, when writing one
  std::unique_ptr<TTempFileSignalGuard> FTempGuard;
  std::string FTarget;      // the name the temporary file is to take
  TFileState FTargetState;  // the file the temporary file replaces, when it existed
  bool FTargetExisted = false;
  int64_t FWritten = 0;
  int64_t FWrittenBack = 0;
};
