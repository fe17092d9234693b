/*
 * Reads lines from a descriptor and writes buffered output, either straight to a descriptor or to
 * a temporary file that replaces the target on Close. The reader's unread bytes lie between FPos
 * and FEnd: Fill adds to them and ReadLine cuts lines out. What follows a CR or an overlong line
 * is settled only by the next ReadLine or IsEof, so the view just returned stays intact until
 * then. The writer collects text in one block and passes it to WriteAll; if it is destroyed
 * without a successful Close, the temporary file is discarded.
 */
#include "u_InOut.h"

#include <limits.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "u_CpuFeatures.h"
#include "u_Exceptions.h"
#include "u_FileSystem.h"
#include "u_HexText.h"
#include "u_TempFileSignalGuard.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Matches the space and the control characters below it. Without the cast, bytes from 0x80 up
// would be negative where char is signed, and would be trimmed too.
bool IsBlank(char AChar) { return static_cast<unsigned char>(AChar) <= 32; }

size_t LeadingControls(const char* AData, size_t ASize) {
  size_t begin = 0;
  while (begin < ASize && IsBlank(AData[begin])) ++begin;
  return begin;
}

std::string_view TrimControls(const char* AData, size_t ASize) {
  const size_t begin = LeadingControls(AData, ASize);
  size_t end = ASize;
  while (end > begin && IsBlank(AData[end - 1])) --end;
  return {AData + begin, end - begin};
}

bool IsLineEnd(char AChar) { return AChar == '\n' || AChar == '\r'; }

#ifdef QUILL_HAVE_AVX2_PATH
// Returns the offset of the first LF or CR, or the offset of the last 64 or fewer
// characters when they are not reached.
QUILL_TARGET_AVX2 size_t FindLineEndAvx2(const char* AData, size_t ASize) {
  const __m256i feed = _mm256_set1_epi8('\n');
  const __m256i ret = _mm256_set1_epi8('\r');
  const auto ends = [&](size_t AAt) QUILL_TARGET_AVX2 {
    const __m256i chars = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(AData + AAt));
    return _mm256_or_si256(_mm256_cmpeq_epi8(chars, feed), _mm256_cmpeq_epi8(chars, ret));
  };
  size_t done = 0;
  for (; done + 64 <= ASize; done += 64) {
    const __m256i a = ends(done), b = ends(done + 32);
    if (_mm256_testz_si256(_mm256_or_si256(a, b), _mm256_or_si256(a, b))) continue;
    // Bit i stands for the character at done + i, so the lowest set bit is the first line end: a
    // CR 40 characters into the block is bit 8 of b, bit 40 of the mask. The mask is not 0 here,
    // which __builtin_ctzll requires.
    const uint64_t mask = static_cast<uint32_t>(_mm256_movemask_epi8(a)) |
                          static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(b)))
                              << 32;
    return done + static_cast<size_t>(__builtin_ctzll(mask));
  }
  return done;
}
#endif

// Returns the offset of the first LF or CR, or ASize when there is none.
size_t FindLineEnd(const char* AData, size_t ASize) {
  size_t done = 0;
#ifdef QUILL_HAVE_AVX2_PATH
  if (CpuHasAvx2()) {
    done = FindLineEndAvx2(AData, ASize);
    // With 64 or more characters left from done on, it can only be a hit. Nearer the end it is a
    // hit or the start of the unsearched tail, and the last loop settles both: for ASize 100, a
    // hit at 50 stops that loop at once, while no hit gives 64 and the loop searches from there.
    if (done + 64 <= ASize) return done;
  }
#endif
#ifdef __SSE2__
  const __m128i feed = _mm_set1_epi8('\n');
  const __m128i ret = _mm_set1_epi8('\r');
  const auto ends = [&](size_t AAt) {
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(AData + AAt));
    return _mm_or_si128(_mm_cmpeq_epi8(chars, feed), _mm_cmpeq_epi8(chars, ret));
  };
  for (; done + 64 <= ASize; done += 64) {
    const __m128i a = ends(done), b = ends(done + 16), c = ends(done + 32), d = ends(done + 48);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0) continue;
    const uint64_t mask = static_cast<uint64_t>(_mm_movemask_epi8(a)) |
                          static_cast<uint64_t>(_mm_movemask_epi8(b)) << 16 |
                          static_cast<uint64_t>(_mm_movemask_epi8(c)) << 32 |
                          static_cast<uint64_t>(_mm_movemask_epi8(d)) << 48;
    return done + static_cast<size_t>(__builtin_ctzll(mask));
  }
#endif
  while (done < ASize && !IsLineEnd(AData[done])) ++done;
  return done;
}

// Bytes written to a temporary file between two starts of its write-back.
constexpr int64_t kWriteBackStep = 16 << 20;

}  // namespace

// The buffer comes from malloc and grows by realloc, so it has to go back through free.
void TInputReader::TFreeBuffer::operator()(char* ABuffer) const noexcept { std::free(ABuffer); }

// Both sizes are at least 1. A capacity of 0 would make read return 0, which Fill takes for the
// end of the input, and a limit of 0 would leave Fill no room to enlarge the buffer.
TInputReader::TInputReader(int AFd, size_t ABlockSize, size_t AMaxLineLength)
    : FFd(AFd), FBlockSize(std::max<size_t>(ABlockSize, 1)),
      FMaxLineLength(std::max<size_t>(AMaxLineLength, 1)), FCapacity(FBlockSize) {
  FBuffer.reset(static_cast<char*>(std::malloc(FCapacity)));
  if (!FBuffer) throw std::bad_alloc();
}

void TInputReader::Open(const std::string& AFileName) {
  const int fd = OpenFileForReading(AFileName);
  if (fd < 0) RaiseInOutError(errno);
  FOpenedFile.Reset(fd);
  FFd = fd;
  // Nothing of a former input may remain: a leftover FAfterReturn, for instance, would swallow an
  // LF at the start of the new file.
  FEof = false;
  FAfterReturn = false;
  FLoneReturns = 0;
  FInLongLine = false;
  FPos = FEnd = 0;
}

void TInputReader::Close() {
  if (!FOpenedFile.Close()) RaiseInOutError(errno);
}

// Returns true after adding at least one byte, false at the end of the input, which then stays the
// answer. It may move the unread bytes to the front or reallocate, so pointers into FBuffer must
// be taken again after a call; offsets from FPos stay right.
bool TInputReader::Fill() {
  if (FEof) return false;
  if (FPos > 0) {
    std::memmove(FBuffer.get(), FBuffer.get() + FPos, FEnd - FPos);
    FEnd -= FPos;
    FPos = 0;
  }
  if (FEnd == FCapacity) {
    // A line longer than the buffer: enlarge it, keeping what was read, up to the size
    // that tells a line over the limit.
    const size_t capacity = std::min(2 * FCapacity, FMaxLineLength + FBlockSize);
    // With a block of 64 and a limit of 100 the capacity goes 64, 128, 164. ReadLine gives up on a
    // line once more than 100 bytes hold no line end, so it does not ask for more than that.
    auto* bigger = static_cast<char*>(std::realloc(FBuffer.get(), capacity));
    if (!bigger) throw std::bad_alloc();
    // realloc has already disposed of the old block, so the old pointer is dropped without being
    // freed. Had realloc failed, FBuffer would still own the old block.
    static_cast<void>(FBuffer.release());
    FBuffer.reset(bigger);
    FCapacity = capacity;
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
    if (errno != EINTR) RaiseInOutError(errno);
  }
}

// AEnd is the offset of the CR or LF from FPos. Only that one character is taken: looking past a
// CR might need Fill, which could move the line that ReadLine is about to return.
void TInputReader::ConsumeLine(size_t AEnd) {
  FAfterReturn = FBuffer.get()[FPos + AEnd] == '\r';
  FPos += AEnd + 1;
}

// Decides what the CRs after a line mean. In "a CR CR LF b" the whole run is one line end, giving
// a and b. In "a CR CR CR b" the first CR ended a, and the other two become two empty lines, which
// ReadLine hands out through FLoneReturns.
void TInputReader::TakeReturnRun() {
  if (!FAfterReturn) return;
  FAfterReturn = false;
  // Counted rather than kept, so that a run of any length across any number of reads
  // takes no memory.
  int64_t returns = 0;
  for (;;) {
    while (FPos < FEnd && FBuffer.get()[FPos] == '\r') {
      ++FPos;
      ++returns;
    }
    // Reads on only when the run reaches the end of the buffered bytes, so a CR and LF split
    // between two reads still make one line end.
    if (FPos < FEnd || !Fill()) break;
  }
  if (FPos < FEnd && FBuffer.get()[FPos] == '\n') {
    ++FPos;
  } else {
    FLoneReturns = returns;
  }
}

// The view points into FBuffer or FLongLineStart and holds only until the next ReadLine or IsEof.
// At the end of the input the result is empty, just like an empty line, so ask IsEof first.
std::string_view TInputReader::ReadLine() {
  SkipRestOfLongLine();
  TakeReturnRun();
  FLineTooLong = false;
  if (FLoneReturns > 0) {
    --FLoneReturns;
    return {};
  }
  size_t scanned = 0;  // bytes after FPos known to hold no line end
  for (;;) {
    const char* start = FBuffer.get() + FPos;
    const size_t available = FEnd - FPos;
    // Only bytes added since the last pass are searched.
    const size_t end = scanned + FindLineEnd(start + scanned, available - scanned);
    if (end < available) {
      ConsumeLine(end);
      // The buffer can be larger than the limit and hold an overlong line whole. Its line end is
      // consumed already, so FInLongLine stays false.
      return end > FMaxLineLength ? KeepLongLineStart(start, end) : TrimControls(start, end);
    }
    scanned = available;
    if (scanned > FMaxLineLength) return SkipLongLine();
    if (!Fill()) {
      // The last line has no line end; Fill may have moved it to the front.
      const char* last = FBuffer.get() + FPos;
      FPos = FEnd;
      return TrimControls(last, scanned);
    }
  }
}

// Copies the start, because the buffer is reused for what follows. Leading blanks are dropped,
// trailing ones are kept, and at most kLongLineKept characters remain.
std::string_view TInputReader::KeepLongLineStart(const char* AStart, size_t ASize) {
  const size_t begin = LeadingControls(AStart, ASize);
  FLongLineStart.assign(AStart + begin, std::min(kLongLineKept, ASize - begin));
  FLineTooLong = true;
  return FLongLineStart;
}

std::string_view TInputReader::SkipLongLine() {
  KeepLongLineStart(FBuffer.get() + FPos, FEnd - FPos);
  FPos = FEnd;
  FInLongLine = true;
  return FLongLineStart;
}

// Throws away whole buffers until the line ends, so the length of the line costs no memory. Both
// callers run this before TakeReturnRun, since the line end found here may be a CR that starts a
// run.
void TInputReader::SkipRestOfLongLine() {
  while (FInLongLine) {
    if (!Fill()) {
      FInLongLine = false;
      return;
    }
    const size_t end = FindLineEnd(FBuffer.get() + FPos, FEnd - FPos);
    if (end < FEnd - FPos) {
      ConsumeLine(end);
      FInLongLine = false;
    } else {
      FPos = FEnd;
    }
  }
}

bool TInputReader::IsEof() {
  SkipRestOfLongLine();
  TakeReturnRun();
  // Empty lines still owed from a run of CRs count as input. Fill is asked only when nothing is
  // buffered, and may wait for the descriptor.
  return FLoneReturns == 0 && FPos == FEnd && !Fill();
}

TOutputWriter::TOutputWriter(int AFd, size_t ABlockSize)
    : FFd(AFd), FBlockSize(std::max<size_t>(ABlockSize, 1)),
      FBuffer(std::make_unique_for_overwrite<char[]>(FBlockSize)) {}

TOutputWriter::~TOutputWriter() {
  // Also reached when Close threw before the output was complete, as FClosed is then still false.
  if (!FClosed) Abandon();
}

void TOutputWriter::Abandon() noexcept {
  if (Replacing()) {
    FReplacement.Discard();
    FTempGuard.reset();
    return;
  }
  // Output opened directly cannot be taken back, so it gets a closing mark instead. The mark
  // begins with a line feed to stand on its own line even if the text stopped in the middle of
  // one.
  if (!FMarkWhenAbandoned) return;
  try {
    Flush();
    const std::string mark = "\n" + std::string(kFailedRunLine) + "\n";
    WriteAll(mark.data(), mark.size());
  } catch (...) {
    // The output itself failed; the error that ended the run is reported already.
  }
}

// A missing or regular target is written through a temporary file, so the old content stays until
// Close commits. Anything else, such as a pipe or a device, is opened and written directly.
void TOutputWriter::Open(const std::string& AFileName) {
  FMarkWhenAbandoned = false;
  TFileState old;
  if (!QueryFileState(AFileName, old)) {
    if (errno != ENOENT) RaiseInOutError(errno);
    OpenTemporary(AFileName, nullptr);
    return;
  }
  if (old.Regular) {
    // The rename would replace a file that may not be written; such a file is kept.
    if (!CanWrite(AFileName)) RaiseInOutError(errno);
    OpenTemporary(AFileName, &old);
    return;
  }
  const int fd = OpenFileForWriting(AFileName);
  if (fd < 0) RaiseInOutError(errno);
  FOpenedFile.Reset(fd);
  FFd = fd;
  FMarkWhenAbandoned = true;
}

void TOutputWriter::OpenTemporary(const std::string& AFileName, const TFileState* AOld) {
  const std::string target = ReplacedPath(AFileName);
  if (target.empty()) RaiseInOutError(errno);
  if (const int error = FReplacement.CreateFor(target, kTempFileInfix)) {
    // The file may be written, so "File access denied" would not say what failed.
    if (AOld) {
      throw EInOutError("cannot make a temporary file beside " + target + ": " +
                        std::strerror(error));
    }
    RaiseInOutError(error);
  }
  FFd = FReplacement.Fd();
  FTempGuard = std::make_unique<TTempFileSignalGuard>(FReplacement.TemporaryName());
  // Kept for IsFileOf and WouldBeReplacedBy, which have to compare with the file being replaced
  // while FFd refers to the temporary one.
  FTarget = target;
  FTargetExisted = AOld != nullptr;
  if (AOld) FTargetState = *AOld;
}

void TOutputWriter::Close() {
  Flush();
  if (Replacing()) {
    const int error = FReplacement.Commit();
    // FClosed is still false, so the destructor discards the temporary file.
    if (!FReplacement.InPlace()) RaiseInOutError(error);
    FTempGuard.reset();
    // Set before the throw below, or the destructor would treat the committed file as abandoned.
    FClosed = true;
    // Only the folder's sync failed: the new file is in place, its name may not last.
    if (error != 0) {
      throw EInOutError(InOutErrorMessage(error) + " syncing the output's folder; " +
                        std::string(kUnsyncedNewFileText));
    }
    return;
  }
  // Set first, so that a failed close does not make the destructor write the mark.
  FClosed = true;
  if (!FOpenedFile.Close()) RaiseInOutError(errno);
}

// While replacing, the input is compared with the old target as it was at Open; a target that did
// not exist then cannot be the input.
bool TOutputWriter::IsFileOf(int AFd) const {
  TFileState input;
  if (!QueryOpenFileState(AFd, input) || !input.Regular) return false;
  TFileState output;
  if (!Replacing()) {
    if (!QueryOpenFileState(FFd, output)) return false;
  } else if (FTargetExisted) {
    output = FTargetState;
  } else {
    return false;
  }
  return output.Regular && IsSameFile(output, input);
}

bool TOutputWriter::WouldBeReplacedBy(const std::string& APath) const {
  if (!Replacing()) return IsOpenFileNamed(FFd, APath);
  TFileState named;
  if (FTargetExisted && QueryFileState(APath, named) && IsSameFile(named, FTargetState))
    return true;
  // The temporary file's name is the target's and an ending; a name that leads to the
  // temporary file with that ending is the target's, however it is written.
  const std::string target = ReplacedPath(APath);
  // Needed for a target that does not exist yet and so has no state to compare. If the target is
  // out.txt and the temporary file out.txt.x1, the ending is .x1; another spelling of the path is
  // the target if adding .x1 to it names the open file.
  const std::string ending = FReplacement.TemporaryName().substr(FTarget.size());
  return !target.empty() && IsOpenFileNamed(FFd, target + ending);
}

void TOutputWriter::Write(std::string_view AText) {
  // Text is not split here. With a block of 100 and 90 used, 20 more bytes flush the 90 and are
  // then buffered, while 150 bytes flush and go straight out.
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

// Converts right into the buffer, in parts cut at its end: with a block of 8 and 3 used, the first
// part is 5 digits. The text must be valid hexadecimal, as CopyHexLowerCase sets a bit in each
// character unchecked.
void TOutputWriter::WriteHexLine(std::string_view AText) {
  Write(" ");
  while (!AText.empty()) {
    // Leaves room for at least one character, so the loop always advances.
    if (FUsed == FBlockSize) Flush();
    const size_t part = std::min(AText.size(), FBlockSize - FUsed);
    CopyHexLowerCase(AText.data(), part, FBuffer.get() + FUsed);
    FUsed += part;
    AText.remove_prefix(part);
  }
  Write("\n");
}

void TOutputWriter::Flush() {
  const size_t used = FUsed;
  // Cleared before writing: if WriteAll throws, the Flush in Abandon must not send the same bytes
  // again.
  FUsed = 0;
  WriteAll(FBuffer.get(), used);
}

void TOutputWriter::WriteAll(const char* AData, size_t ASize) {
  // write may accept fewer bytes than asked, so the rest is offered again until nothing is left.
  while (ASize > 0) {
    const ssize_t put = ::write(FFd, AData, ASize);
    if (put < 0) {
      if (errno == EINTR) continue;
      RaiseInOutError(errno);
    }
    AData += put;
    ASize -= static_cast<size_t>(put);
    FWritten += put;
  }
  if (Replacing() && FWritten - FWrittenBack >= kWriteBackStep) StartWriteBack();
}

// Covers just the bytes since the last start. If that came at 20 MiB, the next follows once 36 MiB
// are written.
void TOutputWriter::StartWriteBack() {
  ::StartWriteBack(FFd, FWrittenBack, FWritten - FWrittenBack);
  FWrittenBack = FWritten;
}
