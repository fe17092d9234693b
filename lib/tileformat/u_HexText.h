// Hexadecimal text of the dump's key and value lines: the cheap shape test, the decoder
// into a reused byte buffer, and the lowercase forms that db5.3_dump writes and
// db5.3_load reads (it misreads the digits A-F).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// A growable byte buffer, reused for every record: its capacity grows to exactly the
// size needed and never shrinks.
struct TByteBuffer {
  std::unique_ptr<uint8_t[]> Data;
  int32_t Capacity = 0;
  int32_t Size = 0;

  // Makes Size ASize, reallocating when the capacity is smaller.
  void Resize(int32_t ASize);
  // Frees the bytes; afterwards the buffer is empty.
  void Release();
};

// Returns true when the text is not empty and of even length; no character is examined.
bool IsHexText(std::string_view AText);

// Decodes pairs of hexadecimal digits (0-9, A-F, a-f) into ABuffer. Returns true when
// every pair was decoded; on false the buffer's bytes are undefined.
[[nodiscard]] bool HexToBuffer(std::string_view AText, TByteBuffer& ABuffer);

// Appends the bytes as lowercase hexadecimal digits to AText.
void AppendHex(const uint8_t* AData, size_t ASize, std::string& AText);
// Returns the bytes as lowercase hexadecimal digits.
std::string BytesToHex(const uint8_t* AData, size_t ASize);

// Copies ASize characters of hexadecimal text to AOut with the digits A-F in lower case.
// REQUIRES: every character is a hexadecimal digit (HexToBuffer accepted the text).
void CopyHexLowerCase(const char* AText, size_t ASize, char* AOut);
