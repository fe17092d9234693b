// Fuzzes the page salvage on raw file bytes: the input is the whole database file. Every
// record handed on is read to its last byte; nothing may crash or read outside a page.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "u_PageSalvage.h"

namespace {

volatile uint8_t GSink;

void Touch(const uint8_t* AData, int32_t ASize) {
  uint8_t sum = 0;
  for (int32_t i = 0; i < ASize; ++i) sum = static_cast<uint8_t>(sum + AData[i]);
  GSink = sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  static const int fd = memfd_create("fuzz_page_salvage", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, 0) != 0) return 0;
  if (pwrite(fd, AData, ASize, 0) != static_cast<ssize_t>(ASize)) return 0;
  SalvagePages(
      "/proc/self/fd/" + std::to_string(fd),
      [](const TSalvagedRecord& ARecord) {
        Touch(ARecord.Key, ARecord.KeySize);
        Touch(ARecord.Value, ARecord.ValueSize);
      },
      [](const uint8_t* AKey, int32_t AKeySize, const std::string&) { Touch(AKey, AKeySize); });
  return 0;
}
