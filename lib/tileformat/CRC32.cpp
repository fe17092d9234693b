#include "CRC32.h"

#include <libdeflate.h>

uint32_t CalcCRC32(const void* AData, size_t ALength) {
  if (ALength == 0) return 0;
  return libdeflate_crc32(0, AData, ALength);
}

uint32_t CalcCRC32ZeroedField(const uint8_t* AData, size_t ALength, size_t AFieldOffset) {
  static constexpr uint8_t kZeros[4] = {0, 0, 0, 0};
  uint32_t crc = libdeflate_crc32(0, AData, AFieldOffset);
  crc = libdeflate_crc32(crc, kZeros, sizeof kZeros);
  const size_t rest = AFieldOffset + sizeof kZeros;
  return libdeflate_crc32(crc, AData + rest, ALength - rest);
}
