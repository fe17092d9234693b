/*
 * Buffered line input and output over file descriptors. The reader's unread bytes lie between FPos
 * and FEnd; ReadLine searches them for a line feed and calls Fill for more, which moves the rest
 * to the front and enlarges the buffer when it is full. The writer gathers text until a block is
 * full and then passes it to WriteAll. A descriptor given to a constructor is never closed here,
 * one from Open is.
 */
#include "u_InOut.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "u_Exceptions.h"

namespace {

// Without the cast, bytes from 128 up would be negative where char is signed, and UTF-8 text would
// be trimmed as blank.
bool IsBlank(char AChar) { return static_cast<unsigned char>(AChar) <= 32; }

std::string_view TrimControls(const char* AData, size_t ASize) {
  size_t begin = 0;
  while (begin < ASize && IsBlank(AData[begin])) ++begin;
  size_t end = ASize;
  while (end > begin && IsBlank(AData[end - 1])) --end;
  return {AData + begin, end - begin};
}

}  // namespace

std::string InOutErrorMessage(int AErrno) {
  switch (AErrno) {
    case ENOENT: return "File not found";
    case EINVAL:
    case ENAMETOOLONG:
    case ENOTDIR: return "Invalid filename";
    case EMFILE:
    case ENFILE: return "Too many open files";
    case EACCES:
    case EPERM:
    case EROFS: return "File access denied";
    case ENOSPC:
    case EDQUOT: return "Disk full";
    default: return "I/O error " + std::to_string(AErrno);
  }
}

void RaiseInOutError(int AErrno) { throw EInOutError(InOutErrorMessage(AErrno)); }

void TInputReader::TFreeBuffer::operator()(char* ABuffer) const noexcept { std::free(ABuffer); }

// At least one byte, since doubling a capacity of zero would never make room.
TInputReader::TInputReader(int AFd, size_t ABlockSize)
    : FFd(AFd), FBlockSize(std::max<size_t>(ABlockSize, 1)), FCapacity(FBlockSize) {
  FBuffer.reset(static_cast<char*>(std::malloc(FCapacity)));
  if (!FBuffer) throw std::bad_alloc();
}

TInputReader::~TInputReader() {
  if (FOpened) ::close(FFd);
}

// The new file is opened before the old one is closed, so a failure leaves the current input
// usable. On success the unread bytes of the old input are dropped.
void TInputReader::Open(const std::string& AFileName) {
  const int fd = ::open(AFileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) RaiseInOutError(errno);
  if (FOpened) ::close(FFd);
  FFd = fd;
  FOpened = true;
  FEof = false;
  FPos = FEnd = 0;
}

void TInputReader::Close() {
  if (!FOpened) return;
  // Cleared before close, so that the destructor does not close the descriptor again when this
  // raises.
  FOpened = false;
  if (::close(FFd) != 0) RaiseInOutError(errno);
}

// May move or reallocate the buffer, which ends the views ReadLine returned earlier.
bool TInputReader::Fill() {
  if (FEof) return false;
  if (FPos > 0) {
    std::memmove(FBuffer.get(), FBuffer.get() + FPos, FEnd - FPos);
    FEnd -= FPos;
    FPos = 0;
  }
  if (FEnd == FCapacity) {
    // A line longer than the buffer: double it, keeping what was read.
    auto* bigger = static_cast<char*>(std::realloc(FBuffer.get(), 2 * FCapacity));
    // A failed realloc leaves the old block alone, and FBuffer still owns it.
    if (!bigger) throw std::bad_alloc();
    // realloc has already disposed of the old block; letting FBuffer free it would be a double
    // free.
    static_cast<void>(FBuffer.release());
    FBuffer.reset(bigger);
    FCapacity *= 2;
  }
  for (;;) {
    const ssize_t got = ::read(FFd, FBuffer.get() + FEnd, FCapacity - FEnd);
    if (got > 0) {
      FEnd += static_cast<size_t>(got);
      return true;
    }
    if (got == 0) {
      FEof = true;
      return false;
    }
    // A read broken off by a signal is tried again; other errors raise.
    if (errno != EINTR) RaiseInOutError(errno);
  }
}

std::string_view TInputReader::ReadLine() {
  size_t scanned = 0;  // bytes after FPos known to hold no line feed
  for (;;) {
    const char* start = FBuffer.get() + FPos;
    const auto* feed = static_cast<const char*>(std::memchr(start + scanned, '\n', FEnd - FPos - scanned));
    if (feed) {
      const size_t length = static_cast<size_t>(feed - start);
      FPos += length + 1;
      return TrimControls(start, length);
    }
    // Counted from FPos, so it still holds after Fill has moved the bytes: with 5 bytes searched,
    // the next search starts at offset 5, and a long line is not scanned again from its start.
    scanned = FEnd - FPos;
    if (!Fill()) {
      // The last line has no line feed; Fill may have moved it to the front.
      const char* last = FBuffer.get() + FPos;
      FPos = FEnd;
      return TrimControls(last, scanned);
    }
  }
}

// May read, and so wait for input and end the view of the last line. After a final line feed it
// returns true, so no extra empty line follows.
bool TInputReader::IsEof() { return FPos == FEnd && !Fill(); }

TOutputWriter::TOutputWriter(int AFd, size_t ABlockSize)
    : FFd(AFd),
      FBlockSize(std::max<size_t>(ABlockSize, 1)),
      FBuffer(std::make_unique_for_overwrite<char[]>(FBlockSize)) {}

TOutputWriter::~TOutputWriter() {
  try {
    Flush();
  } catch (const Exception&) {
    // Only Close reports a failed write; here the output is abandoned anyway.
  }
  if (FOpened) ::close(FFd);
}

void TOutputWriter::Open(const std::string& AFileName) {
  const int fd = ::open(AFileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) RaiseInOutError(errno);
  // Text still buffered belongs to the old output and goes there before the switch.
  Flush();
  if (FOpened) ::close(FFd);
  FFd = fd;
  FOpened = true;
}

void TOutputWriter::Close() {
  Flush();
  if (!FOpened) return;
  FOpened = false;
  if (::close(FFd) != 0) RaiseInOutError(errno);
}

// With a block of 10 and 8 bytes used, a text of 5 flushes the 8 and is then buffered. A text of
// 10 or more that does not fit skips the buffer, after the flush that keeps the order.
void TOutputWriter::Write(std::string_view AText) {
  if (FUsed + AText.size() > FBlockSize) {
    Flush();
    if (AText.size() >= FBlockSize) {
      WriteAll(AText.data(), AText.size());
      return;
    }
  }
  std::memcpy(FBuffer.get() + FUsed, AText.data(), AText.size());
  FUsed += AText.size();
}

void TOutputWriter::WriteLine(std::string_view AText) {
  Write(AText);
  Write("\n");
}

void TOutputWriter::Flush() {
  const size_t used = FUsed;
  // Reset before writing: if the write raises, the text is given up and the destructor does not
  // try it again.
  FUsed = 0;
  WriteAll(FBuffer.get(), used);
}

// write may take only part of the data, so the loop goes on with the rest.
void TOutputWriter::WriteAll(const char* AData, size_t ASize) {
  while (ASize > 0) {
    const ssize_t put = ::write(FFd, AData, ASize);
    if (put < 0) {
      if (errno == EINTR) continue;
      RaiseInOutError(errno);
    }
    AData += put;
    ASize -= static_cast<size_t>(put);
  }
}
