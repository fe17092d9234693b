#include "CRC32.h"

#ifdef QUILL_HAVE_LIBDEFLATE
#include <libdeflate.h>
#else
#include <zlib.h>
#endif

namespace {

// Returns ACrc continued over ALength bytes: by libdeflate's fast loop where the build has
// libdeflate, by zlib's otherwise (the same values).
uint32_t ContinueCRC32(uint32_t ACrc, const void* AData, size_t ALength) {
#ifdef QUILL_HAVE_LIBDEFLATE
  return libdeflate_crc32(ACrc, AData, ALength);
#else
  return static_cast<uint32_t>(crc32_z(ACrc, static_cast<const Bytef*>(AData), ALength));
#endif
}

}  // namespace

uint32_t CalcCRC32(const void* AData, size_t ALength) {
  if (ALength == 0) return 0;
  return ContinueCRC32(0, AData, ALength);
}

uint32_t CalcCRC32ZeroedField(const uint8_t* AData, size_t ALength, size_t AFieldOffset) {
  static constexpr uint8_t kZeros[4] = {0, 0, 0, 0};
  uint32_t crc = ContinueCRC32(0, AData, AFieldOffset);
  crc = ContinueCRC32(crc, kZeros, sizeof kZeros);
  const size_t rest = AFieldOffset + sizeof kZeros;
  return ContinueCRC32(crc, AData + rest, ALength - rest);
}
