// The compressed envelope of versioned meta values, and the zlib error kinds.
//
// Envelope layout (little-endian):
//   0  4  magic "ZVAL" (5A 56 41 4C)
//   4  4  uncompressed size, signed 32-bit (only a first guess of the inflated size)
//   8  .. a zlib stream (RFC 1950) of the uncompressed value
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "u_Exceptions.h"

// Returns zlib's meaning of a return code, e.g. "Data error" for -3.
const char* ZLibErrorMessage(int ACode);

// A zlib failure; carries zlib's return code beside its message.
class EZLibError : public Exception {
 public:
  explicit EZLibError(int ACode) : Exception(ZLibErrorMessage(ACode)), FCode(ACode) {}
  const char* KindName() const noexcept override { return "EZLibError"; }
  int Code() const noexcept { return FCode; }

 private:
  int FCode;
};

QUILL_DECLARE_EXCEPTION(EZCompressionError, EZLibError);
QUILL_DECLARE_EXCEPTION(EZDecompressionError, EZLibError);

// Bytes made by the envelope functions, owned (allocated with new uint8_t[]).
struct TZBuffer {
  std::unique_ptr<uint8_t[]> Data;
  int32_t Size = 0;
};

inline constexpr uint8_t kZlibEnvelopeMagic[4] = {0x5A, 0x56, 0x41, 0x4C};
inline constexpr int32_t kZlibEnvelopeHeaderSize = 8;

// Returns the envelope of the bytes: magic, ASize, then the bytes deflated at the default
// level. Raises EZCompressionError when deflate fails.
TZBuffer CompressWithHeader(const uint8_t* AData, int32_t ASize);

// Inflates an envelope into ABuffer. Returns true (found) when AData is an envelope (more
// than 8 bytes, starting with the magic) whose stream yields at least one byte; a stream
// that ends early yields what was inflated so far. Raises EZDecompressionError when zlib
// rejects the stream, asks for a preset dictionary ("Need dictionary") or the output
// would pass 2 GiB ("Buffer error"), or when zlib itself fails.
[[nodiscard]] bool DecompressWithHeader(const uint8_t* AData, int32_t ASize, TZBuffer& ABuffer);

// DecompressWithHeader without raising for a bad stream: returns zlib's code for a stream
// it rejects (Z_DATA_ERROR, Z_NEED_DICT, or Z_BUF_ERROR when the output would pass 2 GiB),
// none otherwise; ABuffer then holds the inflated bytes, none (Size 0) where
// DecompressWithHeader returns false. Still raises EZDecompressionError when zlib itself
// fails (e.g. "Insufficient memory"), and std::bad_alloc.
[[nodiscard]] std::optional<int> InflateEnvelope(const uint8_t* AData, int32_t ASize,
                                                 TZBuffer& ABuffer);
