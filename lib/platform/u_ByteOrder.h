// Numbers read from and written to bytes at any address, aligned or not: in this
// machine's byte order (libdb lays out its pages so) or little-endian (the tile records).
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <type_traits>

static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big,
              "a machine of mixed byte order");

// Returns the T whose bytes, in this machine's order, start at AAt.
template <typename T>
T ReadHostOrder(const void* AAt) {
  static_assert(std::is_arithmetic_v<T>);
  T value;
  std::memcpy(&value, AAt, sizeof value);
  return value;
}

// Puts the bytes of AValue, in this machine's order, from AAt on.
template <typename T>
void WriteHostOrder(void* AAt, T AValue) {
  static_assert(std::is_arithmetic_v<T>);
  std::memcpy(AAt, &AValue, sizeof AValue);
}

// Returns AValue with its bytes reversed on a big-endian machine: a little-endian number
// turned into this machine's, and back.
template <typename T>
T SwappedUnlessLittleEndian(T AValue) {
  if constexpr (std::endian::native == std::endian::little) {
    return AValue;
  } else {
    auto bytes = std::bit_cast<std::array<unsigned char, sizeof(T)>>(AValue);
    std::reverse(bytes.begin(), bytes.end());
    return std::bit_cast<T>(bytes);
  }
}

// Returns the T whose bytes, least significant first, start at AAt.
template <typename T>
T ReadLittleEndian(const void* AAt) {
  return SwappedUnlessLittleEndian(ReadHostOrder<T>(AAt));
}

// Puts the bytes of AValue, least significant first, from AAt on.
template <typename T>
void WriteLittleEndian(void* AAt, T AValue) {
  WriteHostOrder(AAt, SwappedUnlessLittleEndian(AValue));
}
