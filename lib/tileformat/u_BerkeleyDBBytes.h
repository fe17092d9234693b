// TBerkeleyDBBytes: the bytes a key or value record reads, with the flag that says whether
// the record owns them (and frees them with delete[]) or only borrows them.
#pragma once

#include <cstdint>

class TBerkeleyDBBytes {
 public:
  TBerkeleyDBBytes() = default;
  ~TBerkeleyDBBytes() { Free(); }
  TBerkeleyDBBytes(const TBerkeleyDBBytes&) = delete;
  TBerkeleyDBBytes& operator=(const TBerkeleyDBBytes&) = delete;

  // Frees the previous bytes if owned (unless they are the given ones), then holds the
  // given ones.
  void Take(const uint8_t* AData, int32_t ASize, bool AOwnMem) {
    if (AData != Data) Free();
    Data = AData;
    Size = ASize;
    OwnMem = AOwnMem;
  }
  // Frees the bytes if owned; afterwards there are none.
  void Free() {
    if (OwnMem && Data) delete[] Data;
    Data = nullptr;
    Size = 0;
    OwnMem = false;
  }

  const uint8_t* Data = nullptr;
  int32_t Size = 0;
  bool OwnMem = false;
};
