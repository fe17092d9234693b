/*
 * Converts points to and from interleaved big-endian key bytes and keeps a key's bytes together
 * with its decoded point. Each Assign checks pointer and length before it calls TakeBytes, so a
 * refused call leaves the key as it was. The versioned key reuses TakeBytes for the first 8 bytes
 * and adds its version from the last two. The checks on raw bytes at the end serve the key objects
 * too.
 */
#include "u_BerkeleyDBKey.h"

#include <algorithm>

#include "u_Exceptions.h"

namespace {

// The line its failure names, a fixed part of the message.
constexpr int kAssignFailLine = 170;

uint32_t ReadBigEndian32(const uint8_t* ABytes) {
  return (uint32_t{ABytes[0]} << 24) | (uint32_t{ABytes[1]} << 16) | (uint32_t{ABytes[2]} << 8) |
         uint32_t{ABytes[3]};
}

void WriteBigEndian32(uint32_t AValue, uint8_t* ABytes) {
  ABytes[0] = static_cast<uint8_t>(AValue >> 24);
  ABytes[1] = static_cast<uint8_t>(AValue >> 16);
  ABytes[2] = static_cast<uint8_t>(AValue >> 8);
  ABytes[3] = static_cast<uint8_t>(AValue);
}

// Reads the version of a versioned key's bytes.
uint16_t ReadVersion(const uint8_t* AKey) {
  return static_cast<uint16_t>((AKey[8] << 8) | AKey[9]);
}

// Spreads the 16 bits of AValue to the even bits of the result.
uint32_t SpreadBits(uint32_t AValue) {
  uint32_t result = 0;
  for (int k = 0; k < 16; ++k) result |= ((AValue >> k) & 1u) << (2 * k);
  return result;
}

// Gathers the even bits of AValue into 16 bits.
uint32_t GatherBits(uint32_t AValue) {
  uint32_t result = 0;
  for (int k = 0; k < 16; ++k) result |= ((AValue >> (2 * k)) & 1u) << k;
  return result;
}

}  // namespace

std::array<uint8_t, 8> EncodePoint(const TPoint& APoint) {
  // The unsigned casts keep the two's complement bits, so the right shifts below bring in zeros
  // for negative coordinates.
  const auto x = static_cast<uint32_t>(APoint.X);
  const auto y = static_cast<uint32_t>(APoint.Y);
  // X = 3, Y = 1: the spread halves are 5 and 1, and 5 | (1 << 1) = 7, so the key is seven zero
  // bytes and then 07.
  const uint32_t low = SpreadBits(x & 0xFFFF) | (SpreadBits(y & 0xFFFF) << 1);
  const uint32_t high = SpreadBits(x >> 16) | (SpreadBits(y >> 16) << 1);
  std::array<uint8_t, 8> bytes{};
  WriteBigEndian32(high, bytes.data());
  WriteBigEndian32(low, bytes.data() + 4);
  return bytes;
}

TPoint DecodePoint(const uint8_t* ABytes) {
  const uint32_t high = ReadBigEndian32(ABytes);
  const uint32_t low = ReadBigEndian32(ABytes + 4);
  const uint32_t x = GatherBits(low) | (GatherBits(high) << 16);
  // Y lies on the odd bits; shifting right by one moves them to the even places that GatherBits
  // reads.
  const uint32_t y = GatherBits(low >> 1) | (GatherBits(high >> 1) << 16);
  return {static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

TBerkeleyDBKey::TBerkeleyDBKey(const uint8_t* AData, int32_t ASize, bool AOwnMem) {
  // In a constructor this call runs this class's own Assign, so the 8-byte rule holds here
  // whatever a derived class overrides.
  Assert(Assign(AData, ASize, AOwnMem), "TBerkeleyDBKey.Assign fail!", "u_BerkeleyDBKey",
         kAssignFailLine);
}

bool TBerkeleyDBKey::Assign(const uint8_t* AData, int32_t ASize, bool AOwnMem) {
  if (!IsPlainKeyData(AData, ASize)) return false;
  TakeBytes(AData, ASize, AOwnMem);
  return true;
}

void TBerkeleyDBKey::TakeBytes(const uint8_t* AData, int32_t ASize, bool AOwnMem) {
  FBytes.Take(AData, ASize, AOwnMem);
  FPoint = DecodePoint(AData);
}

TBerkeleyDBVersionedKey::TBerkeleyDBVersionedKey(const TPoint& APoint, uint16_t AVersion) {
  auto* bytes = new uint8_t[kBerkeleyDBVersionedKeySize];
  const auto code = EncodePoint(APoint);
  std::copy(code.begin(), code.end(), bytes);
  bytes[8] = static_cast<uint8_t>(AVersion >> 8);
  bytes[9] = static_cast<uint8_t>(AVersion);
  // The bytes must be filled by now, because TakeBytes decodes the point from them; true hands the
  // array to FBytes, which frees it.
  TakeBytes(bytes, kBerkeleyDBVersionedKeySize, true);
  FVersion = AVersion;
}

bool TBerkeleyDBVersionedKey::Assign(const uint8_t* AData, int32_t ASize, bool AOwnMem) {
  if (!IsVersionedKeyData(AData, ASize)) return false;
  TakeBytes(AData, ASize, AOwnMem);
  FVersion = ReadVersion(AData);
  return true;
}

bool IsMetaKey(const IBerkeleyDBKeyPtr& AKey) {
  return IsMetaKeyData(AKey->GetData(), AKey->GetSize());
}

bool IsPlainKeyData(const uint8_t* AData, int32_t ASize) {
  return AData && ASize == kBerkeleyDBKeySize;
}

bool IsVersionedKeyData(const uint8_t* AData, int32_t ASize) {
  return AData && ASize == kBerkeleyDBVersionedKeySize;
}

bool IsMetaKeyData(const uint8_t* AData, int32_t ASize) {
  // The length alone selects the rule: 10 bytes are judged by their version, anything else is
  // compared as 8 bytes.
  if (ASize == kBerkeleyDBVersionedKeySize) return ReadVersion(AData) == MetaKeyVersion;
  // The point's code, compared as bytes: decoding every key would cost more.
  static const std::array<uint8_t, 8> kMetaPointCode = EncodePoint({MetaKeyX, MetaKeyY});
  return std::equal(kMetaPointCode.begin(), kMetaPointCode.end(), AData);
}
