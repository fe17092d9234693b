// Tile keys: the plain 8-byte key of a point and the 10-byte key of a point and a version.
//
// Plain key (8 bytes): the point's interleaved code M, unsigned 64-bit big-endian; bit 2k
// of M is bit k of X and bit 2k+1 is bit k of Y (X and Y as 32-bit two's complement).
// Versioned key (10 bytes): the plain key, then the version, unsigned 16-bit big-endian.
// Keys therefore sort byte by byte in Z order of the points.
#pragma once

#include <array>
#include <cstdint>

#include "i_BerkeleyDBKeyValue.h"
#include "i_BinaryData.h"
#include "u_BerkeleyDBBytes.h"

// The point of the plain meta key (eight bytes FF).
inline constexpr int32_t MetaKeyX = -1;
inline constexpr int32_t MetaKeyY = -1;
// The version that makes a versioned key a meta key, whatever its point.
inline constexpr uint16_t MetaKeyVersion = 0xFFFF;

inline constexpr int32_t kBerkeleyDBKeySize = 8;
inline constexpr int32_t kBerkeleyDBVersionedKeySize = 10;

// Returns the 8 key bytes of a point.
std::array<uint8_t, 8> EncodePoint(const TPoint& APoint);
// Returns the point of 8 key bytes.
TPoint DecodePoint(const uint8_t* ABytes);

class TBerkeleyDBKey : public IBinaryData, public virtual IBerkeleyDBKey {
 public:
  // REQUIRES: AData holds 8 bytes; otherwise the assertion "TBerkeleyDBKey.Assign fail!".
  TBerkeleyDBKey(const uint8_t* AData, int32_t ASize, bool AOwnMem);

  // Accepts only non-null data of 8 bytes; on refusal nothing changes.
  [[nodiscard]] bool Assign(const uint8_t* AData, int32_t ASize, bool AOwnMem) override;
  const uint8_t* GetData() const override { return FBytes.Data; }
  int32_t GetSize() const override { return FBytes.Size; }
  const void* GetBuffer() const override { return FBytes.Data; }
  TPoint GetPoint() const override { return FPoint; }

 protected:
  TBerkeleyDBKey() = default;
  // Holds the bytes and decodes the point from their first 8.
  void TakeBytes(const uint8_t* AData, int32_t ASize, bool AOwnMem);

 private:
  TPoint FPoint;
  TBerkeleyDBBytes FBytes;
};

class TBerkeleyDBVersionedKey : public TBerkeleyDBKey, public virtual IBerkeleyDBVersionedKey {
 public:
  // Builds and owns the 10 bytes of the point and version.
  TBerkeleyDBVersionedKey(const TPoint& APoint, uint16_t AVersion);

  // Accepts only non-null data of 10 bytes; on refusal nothing changes.
  [[nodiscard]] bool Assign(const uint8_t* AData, int32_t ASize, bool AOwnMem) override;
  uint16_t GetVersion() const override { return FVersion; }

 private:
  uint16_t FVersion = 0;
};

// The key rules on raw bytes, for readers that make no key object.
// Returns whether the bytes are those of a plain key: not null, 8 bytes.
bool IsPlainKeyData(const uint8_t* AData, int32_t ASize);
// Returns whether the bytes are those of a versioned key: not null, 10 bytes.
bool IsVersionedKeyData(const uint8_t* AData, int32_t ASize);
// Returns true for the bytes of a meta key: a versioned key of version MetaKeyVersion, or
// a plain key of the point (MetaKeyX, MetaKeyY).
// REQUIRES: IsPlainKeyData or IsVersionedKeyData holds.
bool IsMetaKeyData(const uint8_t* AData, int32_t ASize);

// Returns true for a meta key, by IsMetaKeyData on its bytes.
bool IsMetaKey(const IBerkeleyDBKeyPtr& AKey);
