// Fuzzes the whole cleaner on a dump text. Input: one byte that sets the reader's block
// size (1 to 64 bytes, so that lines cross block ends), then the text. Besides not
// crashing, cleaning must be idempotent: the cleaned dump, cleaned again, loses no
// record and comes out the same.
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
  for (ssize_t got; (got = read(AFd, block, sizeof block)) > 0;) text.append(block, static_cast<size_t>(got));
  return text;
}

// Cleans the dump in AInputFd into a new memory file; returns its text.
std::string Clean(int AInputFd, size_t ABlockSize, int64_t& AErrors) {
  static std::FILE* errors = std::fopen("/dev/null", "w");
  const int outputFd = MakeMemoryFile(nullptr, 0);
  TDumpCleaner cleaner(errors);
  {
    TInputReader reader(AInputFd, ABlockSize);
    TOutputWriter writer(outputFd, ABlockSize);
    cleaner.CleanDump(&reader, &writer);
    writer.Flush();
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
  const int inputFd = MakeMemoryFile(AData + 1, ASize - 1);
  int64_t errors = 0;
  const std::string cleaned = Clean(inputFd, blockSize, errors);
  close(inputFd);

  const int againFd = MakeMemoryFile(reinterpret_cast<const uint8_t*>(cleaned.data()), cleaned.size());
  int64_t againErrors = 0;
  const std::string again = Clean(againFd, kInOutBlockSize, againErrors);
  close(againFd);
  if (againErrors != 0 || again != cleaned) std::abort();
  return 0;
}
