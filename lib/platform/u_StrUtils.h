// Text helpers shared by every unit: Unicode lower-casing, trimming, UTF-8/UTF-16
// conversion and the case-insensitive comparison used for names and keys.
// Text is UTF-8 in std::string and UTF-16 in std::u16string.
#pragma once

#include <string>
#include <string_view>

// Returns the text with every letter lower-cased by Unicode simple case mapping.
std::string LowerCase(std::string_view AText);
// Sets AOut to LowerCase(AText), reusing AOut's memory. REQUIRES: AText is not within AOut.
void AssignLowerCase(std::string& AOut, std::string_view AText);
// Returns the text with only the letters A to Z lower-cased.
std::string LowerCaseAscii(std::string_view AText);
// Returns the text without leading and trailing characters of codes 0 to 32.
std::string Trim(std::string_view AText);
std::string_view TrimView(std::string_view AText);

// Returns negative, 0 or positive, comparing the lower-cased texts code point by code point.
int CompareText(std::string_view A, std::string_view B);
inline bool SameText(std::string_view A, std::string_view B) { return CompareText(A, B) == 0; }

// Conversions; invalid UTF-8 bytes are read as Windows-1252 characters, unpaired UTF-16
// surrogates become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view AText);
std::string Utf16ToUtf8(std::u16string_view AText);
// Returns whether the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view ABytes);
// Returns the bytes as UTF-8: valid UTF-8 as it is, anything else read as Windows-1252.
std::string AnsiToUtf8(std::string_view ABytes);
