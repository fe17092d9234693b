/*
 * Packs a value into an 8-byte header followed by a zlib stream, and unpacks it into a buffer that
 * grows as inflate fills it. InflateEnvelope does the decoding: a stream that zlib rejects comes
 * back as a returned code, while failures of zlib's own work are thrown. DecompressWithHeader
 * throws for both. The header's size field only picks the first buffer size, so a wrong field
 * costs extra copies or spare room, not a wrong result.
 */
#include "u_BerkeleyDBValueZlib.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "u_ByteOrder.h"

namespace {

// TZBuffer::Size is a signed 32-bit count, so an inflated value cannot be larger than this.
constexpr int64_t kMaxOutput = std::numeric_limits<int32_t>::max();
// The first output size is the envelope's size field, but no more than this (a damaged
// field must not allocate gigabytes before a single byte is inflated).
constexpr int64_t kMaxFirstGuess = 16 << 20;

// Ends the inflation when it leaves its scope.
struct TInflateStream {
  z_stream Stream{};
  bool Started = false;
  ~TInflateStream() {
    // Covers the early return for a rejected stream and the exceptions thrown in the loop,
    // including Grow's std::bad_alloc.
    if (Started) inflateEnd(&Stream);
  }
};

// A field of 1000 gives 1000; a field of 0 with ASize 100 gives 400; a field of 5 is raised to 64.
// The result is above 0, which the doubling in InflateEnvelope relies on.
int64_t FirstGuess(const uint8_t* AData, int32_t ASize) {
  const auto field = ReadLittleEndian<int32_t>(AData + 4);
  const int64_t fallback = int64_t{ASize} * 4;
  const int64_t guess = field > 0 ? field : fallback;
  return std::clamp<int64_t>(guess, 64, kMaxFirstGuess);
}

// Returns whether inflate's code says the stream itself is bad, not zlib's work on it.
bool IsStreamRejected(int ACode) { return ACode == Z_DATA_ERROR || ACode == Z_NEED_DICT; }

// Moves the bytes inflated so far into a buffer of ANewSize bytes.
void Grow(TZBuffer& ABuffer, int64_t AUsed, int64_t ANewSize) {
  auto bigger = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(ANewSize));
  if (AUsed > 0) std::memcpy(bigger.get(), ABuffer.Data.get(), static_cast<size_t>(AUsed));
  ABuffer.Data = std::move(bigger);
  ABuffer.Size = static_cast<int32_t>(ANewSize);
}

}  // namespace

const char* ZLibErrorMessage(int ACode) {
  switch (ACode) {
    case Z_NEED_DICT:
      return "Need dictionary";
    case Z_STREAM_END:
      return "Stream end";
    case Z_OK:
      return "OK";
    case Z_ERRNO:
      return "File error";
    case Z_STREAM_ERROR:
      return "Stream error";
    case Z_DATA_ERROR:
      return "Data error";
    case Z_MEM_ERROR:
      return "Insufficient memory";
    case Z_BUF_ERROR:
      return "Buffer error";
    case Z_VERSION_ERROR:
      return "Incompatible version";
    default:
      return "Unknown error";
  }
}

TZBuffer CompressWithHeader(const uint8_t* AData, int32_t ASize) {
  z_stream stream{};
  int rc = deflateInit(&stream, Z_DEFAULT_COMPRESSION);
  if (rc != Z_OK) throw EZCompressionError(rc);
  // The worst case for this input size, so one deflate call with Z_FINISH has room to reach
  // Z_STREAM_END.
  const uLong bound = deflateBound(&stream, static_cast<uLong>(ASize));
  TZBuffer result;
  result.Data = std::make_unique_for_overwrite<uint8_t[]>(kZlibEnvelopeHeaderSize + bound);
  stream.next_in = const_cast<Bytef*>(AData);
  stream.avail_in = static_cast<uInt>(ASize);
  stream.next_out = result.Data.get() + kZlibEnvelopeHeaderSize;
  stream.avail_out = static_cast<uInt>(bound);
  rc = deflate(&stream, Z_FINISH);
  const uLong written = stream.total_out;
  // Ended before either check, so that neither throw below leaves the stream allocated.
  const int endRc = deflateEnd(&stream);
  // Z_OK would mean that output room ran out; as it is no error code, Z_BUF_ERROR is raised in its
  // place.
  if (rc != Z_STREAM_END) throw EZCompressionError(rc < 0 ? rc : Z_BUF_ERROR);
  if (endRc < 0) throw EZCompressionError(endRc);
  std::memcpy(result.Data.get(), kZlibEnvelopeMagic, sizeof kZlibEnvelopeMagic);
  WriteLittleEndian(result.Data.get() + 4, ASize);
  result.Size = static_cast<int32_t>(kZlibEnvelopeHeaderSize + written);
  return result;
}

bool DecompressWithHeader(const uint8_t* AData, int32_t ASize, TZBuffer& ABuffer) {
  if (const std::optional<int> rejected = InflateEnvelope(AData, ASize, ABuffer)) {
    throw EZDecompressionError(*rejected);
  }
  return ABuffer.Size > 0;
}

std::optional<int> InflateEnvelope(const uint8_t* AData, int32_t ASize, TZBuffer& ABuffer) {
  ABuffer = TZBuffer{};
  if (ASize <= kZlibEnvelopeHeaderSize ||
      std::memcmp(AData, kZlibEnvelopeMagic, sizeof kZlibEnvelopeMagic) != 0) {
    return std::nullopt;
  }
  TInflateStream inflater;
  int rc = inflateInit(&inflater.Stream);
  if (rc != Z_OK) throw EZDecompressionError(rc);
  inflater.Started = true;
  z_stream& stream = inflater.Stream;
  stream.next_in = const_cast<Bytef*>(AData + kZlibEnvelopeHeaderSize);
  stream.avail_in = static_cast<uInt>(ASize - kZlibEnvelopeHeaderSize);
  Grow(ABuffer, 0, FirstGuess(AData, ASize));
  int64_t used = 0;
  for (;;) {
    // A full buffer must grow before inflate runs again: with no output room inflate also answers
    // Z_BUF_ERROR, which below is taken for the end of the input.
    if (used == ABuffer.Size) {
      if (ABuffer.Size == kMaxOutput) return Z_BUF_ERROR;
      // Doubled in 64 bits: from 2^30 the next size would be 2^31, which the cap lowers to 2^31 -
      // 1.
      Grow(ABuffer, used, std::min<int64_t>(kMaxOutput, int64_t{ABuffer.Size} * 2));
    }
    stream.next_out = ABuffer.Data.get() + used;
    stream.avail_out = static_cast<uInt>(ABuffer.Size - used);
    rc = inflate(&stream, Z_NO_FLUSH);
    used = ABuffer.Size - stream.avail_out;
    // Buffer error: no progress was possible with output room left, so the input ended.
    if (rc == Z_STREAM_END || rc == Z_BUF_ERROR) break;
    // ABuffer.Size is still the allocated size here, so the buffer means something only when no
    // code is returned.
    if (IsStreamRejected(rc)) return rc;
    if (rc < 0) throw EZDecompressionError(rc);
  }
  // Cleared first, so that the destructor does not end the stream a second time.
  inflater.Started = false;
  rc = inflateEnd(&stream);
  if (rc < 0) throw EZDecompressionError(rc);
  ABuffer.Size = static_cast<int32_t>(used);
  return std::nullopt;
}
