// The dump cleaner's line reader and line writer: standard input and output until a file
// is opened, large blocks read and written with read()/write(), lines of any length.
// Failures raise EInOutError with the messages of InOutErrorMessage.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

inline constexpr size_t kInOutBlockSize = 1 << 20;

// Returns the message of a system error code: "File not found", "Invalid filename",
// "Too many open files", "File access denied", "Disk full", or "I/O error <code>".
std::string InOutErrorMessage(int AErrno);
// Raises EInOutError for the system error code.
[[noreturn]] void RaiseInOutError(int AErrno);

class TInputReader {
 public:
  // Reads AFd (standard input by default) until Open; ABlockSize is the size of a read.
  explicit TInputReader(int AFd = STDIN_FILENO, size_t ABlockSize = kInOutBlockSize);
  ~TInputReader();
  TInputReader(const TInputReader&) = delete;
  TInputReader& operator=(const TInputReader&) = delete;

  // Opens an existing file for reading in place of the current input.
  void Open(const std::string& AFileName);
  // Closes an opened file; raises EInOutError when closing fails.
  void Close();
  // Returns the next line without its line feed and with every leading and trailing
  // character of code 0 to 32 removed; empty at the end of the input. The text stays
  // valid until the next call.
  std::string_view ReadLine();
  // Returns true when no further character can be read.
  bool IsEof();

 private:
  // Keeps the unread bytes, makes room for a block and reads it; returns false at the end.
  bool Fill();

  struct TFreeBuffer {
    void operator()(char* ABuffer) const noexcept;
  };

  int FFd;
  bool FOpened = false;
  bool FEof = false;
  size_t FBlockSize;
  // malloc'd, so that a buffer grown for a long line is enlarged by realloc (for large
  // blocks a remap, without a copy and without touching the pages not yet read into).
  std::unique_ptr<char, TFreeBuffer> FBuffer;
  size_t FCapacity;
  size_t FPos = 0;  // first unread byte
  size_t FEnd = 0;  // end of the bytes read
};

class TOutputWriter {
 public:
  // Writes to AFd (standard output by default) until Open; output is kept in a buffer of
  // ABlockSize bytes.
  explicit TOutputWriter(int AFd = STDOUT_FILENO, size_t ABlockSize = kInOutBlockSize);
  // Flushes and closes what is still open; errors are dropped here, Close reports them.
  ~TOutputWriter();
  TOutputWriter(const TOutputWriter&) = delete;
  TOutputWriter& operator=(const TOutputWriter&) = delete;

  // Creates or truncates the file and writes to it from now on.
  void Open(const std::string& AFileName);
  // Writes the buffered text and closes an opened file; raises EInOutError.
  void Close();
  // Writes the text.
  void Write(std::string_view AText);
  // Writes the text and a line feed.
  void WriteLine(std::string_view AText);
  // Writes the buffered text.
  void Flush();

 private:
  void WriteAll(const char* AData, size_t ASize);

  int FFd;
  bool FOpened = false;
  size_t FBlockSize;
  std::unique_ptr<char[]> FBuffer;
  size_t FUsed = 0;
};
