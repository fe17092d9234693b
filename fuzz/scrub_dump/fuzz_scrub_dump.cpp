// Fuzzes the whole cleaner on a dump text. Input: one byte that sets the reader's block
// size (1 + its low 6 bits, so that lines cross block ends); when its top bit is set, a
// second byte sets the longest line read whole (1 to 256 characters); then the text.
// Besides not crashing, cleaning must be idempotent: the cleaned dump, cleaned again,
// loses no record and comes out the same.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "u_DumpCleaner.h"

namespace {

int MakeMemoryFile(const uint8_t* AData, size_t ASize) {
  const int fd = memfd_create("dump", MFD_CLOEXEC);
  if (fd < 0) std::abort();
  for (size_t done = 0; done < ASize;) {
    const ssize_t put = write(fd, AData + done, ASize - done);
    if (put <= 0) std::abort();
    done += static_cast<size_t>(put);
  }
  lseek(fd, 0, SEEK_SET);
  return fd;
}

std::string ReadMemoryFile(int AFd) {
  std::string text;
  lseek(AFd, 0, SEEK_SET);
  char block[4096];
  for (ssize_t got; (got = read(AFd, block, sizeof block)) > 0;)
    text.append(block, static_cast<size_t>(got));
  return text;
}

// Cleans the dump in AInputFd into a new memory file; returns its text. AFailed tells
// whether the run ended by an error.
std::string Clean(int AInputFd, size_t ABlockSize, size_t AMaxLineLength, int64_t& AErrors,
                  bool& AFailed) {
  static std::FILE* errors = std::fopen("/dev/null", "w");
  const int outputFd = MakeMemoryFile(nullptr, 0);
  TDumpCleaner cleaner(errors);
  {
    TInputReader reader(AInputFd, ABlockSize, AMaxLineLength);
    TOutputWriter writer(outputFd, ABlockSize);
    AFailed = false;
    try {
      cleaner.CleanDump(&reader, &writer);
      writer.Close();
    } catch (const Exception&) {
      // A run-level error: the writer ends the output with the failed run's line.
      AFailed = true;
    }
  }
  AErrors = cleaner.ErrorCount();
  std::string text = ReadMemoryFile(outputFd);
  close(outputFd);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  if (ASize == 0) return 0;
  const size_t blockSize = 1 + AData[0] % 64;
  size_t skip = 1;
  size_t maxLineLength = kMaxLineLength;
  if (AData[0] & 0x80) {
    if (ASize < 2) return 0;
    maxLineLength = 1 + size_t{AData[1]};
    skip = 2;
  }
  const int inputFd = MakeMemoryFile(AData + skip, ASize - skip);
  int64_t errors = 0;
  bool failed = false;
  const std::string cleaned = Clean(inputFd, blockSize, maxLineLength, errors, failed);
  close(inputFd);

  // The output of a failed run is refused as input; any other is cleaned to itself.
  const int againFd =
      MakeMemoryFile(reinterpret_cast<const uint8_t*>(cleaned.data()), cleaned.size());
  int64_t againErrors = 0;
  bool againFailed = false;
  const std::string again =
      Clean(againFd, kInOutBlockSize, kMaxLineLength, againErrors, againFailed);
  close(againFd);
  if (againErrors != 0 || againFailed != failed || (!failed && again != cleaned)) std::abort();
  // Every kept digit is in lower case, the form db5.3_load reads.
  for (size_t at = cleaned.find("\n "); at != std::string::npos; at = cleaned.find("\n ", at + 1)) {
    for (size_t i = at + 2; i < cleaned.size() && cleaned[i] != '\n'; ++i) {
      if (cleaned[i] >= 'A' && cleaned[i] <= 'F') std::abort();
    }
  }
  return 0;
}
