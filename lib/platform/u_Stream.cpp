/*
 * Moves bytes between a caller's buffer and a block of memory at one shared position. The base
 * class reads and seeks through the pointer and size that SetPointer stores. TMemoryStream writes
 * into its vector and hands over the vector's address after each resize, since a resize may move
 * the bytes.
 */
#include "u_Stream.h"

#include <algorithm>
#include <cstring>

void TStream::CopyFrom(TStream& ASource) {
  ASource.SetPosition(0);
  uint8_t chunk[64 * 1024];
  for (;;) {
    const int64_t n = ASource.Read(chunk, sizeof chunk);
    if (n <= 0) break;
    Write(chunk, n);
  }
}

void TCustomMemoryStream::SetPointer(const uint8_t* AMemory, int64_t ASize) {
  FMemory = AMemory;
  FSize = ASize;
}

int64_t TCustomMemoryStream::Read(void* ABuffer, int64_t ACount) {
  if (ACount <= 0 || FPosition >= FSize) return 0;
  const int64_t n = std::min(ACount, FSize - FPosition);
  std::memcpy(ABuffer, FMemory + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int64_t TCustomMemoryStream::Seek(int64_t AOffset, TSeekOrigin AOrigin) {
  switch (AOrigin) {
    case TSeekOrigin::soBeginning:
      FPosition = AOffset;
      break;
    case TSeekOrigin::soCurrent:
      FPosition += AOffset;
      break;
    case TSeekOrigin::soEnd:
      FPosition = FSize + AOffset;
      break;
  }
  FPosition = std::max<int64_t>(FPosition, 0);
  return FPosition;
}

int64_t TMemoryStream::Write(const void* ABuffer, int64_t ACount) {
  if (ACount <= 0) return 0;
  const int64_t end = FPosition + ACount;
  // A position past the end leaves a gap that the resize fills with zeros: size 4, position 6 and
  // 2 bytes give size 8, with bytes 4 and 5 zero.
  if (end > GetSize()) SetSize(end);
  std::memcpy(FBytes.data() + FPosition, ABuffer, static_cast<size_t>(ACount));
  FPosition = end;
  return ACount;
}

void TMemoryStream::SetSize(int64_t ANewSize) {
  FBytes.resize(static_cast<size_t>(std::max<int64_t>(ANewSize, 0)));
  SetPointer(FBytes.data(), static_cast<int64_t>(FBytes.size()));
  FPosition = std::min(FPosition, GetSize());
}
