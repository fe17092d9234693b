// Fuzzes the record check on raw bytes. Input: one byte whose low four bits give the key
// size, the key bytes, then the value bytes. Nothing may raise, crash or read outside
// the record.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "u_RecordCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  if (ASize == 0) return 0;
  const size_t keySize = AData[0] & 0x0F;
  if (ASize < 1 + keySize) return 0;
  const size_t valueSize = ASize - 1 - keySize;
  // Copies of their own sizes, so that any read past either one is caught.
  const auto key = std::make_unique<uint8_t[]>(keySize);
  const auto value = std::make_unique<uint8_t[]>(valueSize);
  std::copy(AData + 1, AData + 1 + keySize, key.get());
  std::copy(AData + 1 + keySize, AData + ASize, value.get());
  // A bad record is an answer; anything raised is a fault of the check.
  static_cast<void>(CheckRecordData(key.get(), static_cast<int32_t>(keySize), value.get(),
                                    static_cast<int32_t>(valueSize)));
  return 0;
}
