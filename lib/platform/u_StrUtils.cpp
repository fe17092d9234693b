/*
 * Converts, lower-cases, trims and compares text by way of single code points. Most functions run
 * ForEachCodePoint over UTF-8 input, which never fails: a byte that starts no well-formed sequence
 * is read as Windows-1252, and the callback builds the result. IsValidUtf8 uses the same decoder
 * but stops at the first bad sequence. No state is kept between calls.
 */
#include "u_StrUtils.h"

#include <algorithm>
#include <cstdint>

#include "u_LowerCodePoint.h"

namespace {

// Windows-1252 code points of the bytes 0x80 to 0x9F (0 where the code page has none).
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Bytes from 0xA0 up equal their code points, so only 0x80 to 0x9F need the table; a byte without
// an entry, such as 0x81, stays U+0081.
char32_t Cp1252ToCodePoint(unsigned char AByte) {
  if (AByte >= 0x80 && AByte < 0xA0) {
    const char16_t cp = kCp1252High[AByte - 0x80];
    return cp ? cp : AByte;
  }
  return AByte;
}

// Decodes one UTF-8 sequence at APos; returns its length or 0 when it is not well-formed.
size_t DecodeUtf8(std::string_view AText, size_t APos, char32_t& ACodePoint) {
  const auto b0 = static_cast<unsigned char>(AText[APos]);
  if (b0 < 0x80) {
    ACodePoint = b0;
    return 1;
  }
  size_t len;
  char32_t cp;
  // The lead byte gives the length and the top bits, and each following byte adds six: C3 A9
  // starts with 3, and 3 * 64 + 0x29 gives U+00E9.
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07;
  } else {
    return 0;
  }
  if (APos + len > AText.size()) return 0;
  for (size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(AText[APos + i]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms, surrogates and values past U+10FFFF: C0 80 decodes to 0, below the
  // two-byte minimum of 0x80.
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  ACodePoint = cp;
  return len;
}

// Calls AOnCodePoint for every code point of the text (invalid bytes as Windows-1252).
template <typename F>
void ForEachCodePoint(std::string_view AText, F&& AOnCodePoint) {
  size_t pos = 0;
  while (pos < AText.size()) {
    char32_t cp;
    size_t len = DecodeUtf8(AText, pos, cp);
    if (len == 0) {
      cp = Cp1252ToCodePoint(static_cast<unsigned char>(AText[pos]));
      // Only one byte is consumed, so decoding resumes right after it: E2 82 41 gives U+00E2,
      // U+201A and "A".
      len = 1;
    }
    AOnCodePoint(cp);
    pos += len;
  }
}

void AppendUtf8(std::string& AOut, char32_t ACodePoint) {
  if (ACodePoint < 0x80) {
    AOut += static_cast<char>(ACodePoint);
  } else if (ACodePoint < 0x800) {
    AOut += static_cast<char>(0xC0 | (ACodePoint >> 6));
    AOut += static_cast<char>(0x80 | (ACodePoint & 0x3F));
  } else if (ACodePoint < 0x10000) {
    AOut += static_cast<char>(0xE0 | (ACodePoint >> 12));
    AOut += static_cast<char>(0x80 | ((ACodePoint >> 6) & 0x3F));
    AOut += static_cast<char>(0x80 | (ACodePoint & 0x3F));
  } else {
    AOut += static_cast<char>(0xF0 | (ACodePoint >> 18));
    AOut += static_cast<char>(0x80 | ((ACodePoint >> 12) & 0x3F));
    AOut += static_cast<char>(0x80 | ((ACodePoint >> 6) & 0x3F));
    AOut += static_cast<char>(0x80 | (ACodePoint & 0x3F));
  }
}

char32_t LowerCodePoint(char32_t ACodePoint) {
  if (ACodePoint < 0x80) {
    // ASCII is mapped here, so its result does not depend on the system's tables.
    return (ACodePoint >= 'A' && ACodePoint <= 'Z') ? ACodePoint + 32 : ACodePoint;
  }
  return SystemLowerCodePoint(ACodePoint);
}

void LowerAsciiInPlace(std::string& AText) {
  for (char& c : AText) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
}

// The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and get
// trimmed.
bool IsTrimmed(char AChar) { return static_cast<unsigned char>(AChar) <= 32; }

}  // namespace

void AssignLowerCase(std::string& AOut, std::string_view AText) {
  // AOut is emptied before AText is read, hence the rule that they must not overlap.
  AOut.clear();
  const bool ascii = std::all_of(AText.begin(), AText.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {  // the same result, without decoding
    AOut.append(AText);
    LowerAsciiInPlace(AOut);
    return;
  }
  // Only a first guess, as the result can be longer: a lone byte 0x80 becomes the three bytes of
  // U+20AC.
  AOut.reserve(AText.size());
  ForEachCodePoint(AText, [&](char32_t cp) { AppendUtf8(AOut, LowerCodePoint(cp)); });
}

std::string LowerCase(std::string_view AText) {
  std::string out;
  AssignLowerCase(out, AText);
  return out;
}

std::string LowerCaseAscii(std::string_view AText) {
  std::string out(AText);
  LowerAsciiInPlace(out);
  return out;
}

// The result points into the caller's text and must not outlive it; text of only trimmed
// characters gives an empty view.
std::string_view TrimView(std::string_view AText) {
  size_t first = 0, last = AText.size();
  while (first < last && IsTrimmed(AText[first])) ++first;
  while (last > first && IsTrimmed(AText[last - 1])) --last;
  return AText.substr(first, last - first);
}

std::string Trim(std::string_view AText) { return std::string(TrimView(AText)); }

// Both texts are decoded in full first, so a lone byte E9 equals the sequence C3 A9, and a text
// that is a prefix of the other sorts before it.
int CompareText(std::string_view A, std::string_view B) {
  std::u32string a, b;
  ForEachCodePoint(A, [&](char32_t cp) { a += LowerCodePoint(cp); });
  ForEachCodePoint(B, [&](char32_t cp) { b += LowerCodePoint(cp); });
  return a.compare(b);
}

std::u16string Utf8ToUtf16(std::string_view AText) {
  std::u16string out;
  out.reserve(AText.size());
  ForEachCodePoint(AText, [&](char32_t cp) {
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600 here: its upper ten bits, 0x3D, give D83D and its lower ten, 0x200,
      // give DE00.
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  });
  return out;
}

std::string Utf16ToUtf8(std::u16string_view AText) {
  std::string out;
  out.reserve(AText.size());
  for (size_t i = 0; i < AText.size(); ++i) {
    char32_t cp = AText[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < AText.size() && AText[i + 1] >= 0xDC00 &&
        AText[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (AText[i + 1] - 0xDC00);
      // The low surrogate is already used up, so the loop must step past it.
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

bool IsValidUtf8(std::string_view ABytes) {
  size_t pos = 0;
  while (pos < ABytes.size()) {
    char32_t cp;
    const size_t len = DecodeUtf8(ABytes, pos, cp);
    if (len == 0) return false;
    pos += len;
  }
  return true;
}

// The choice between UTF-8 and Windows-1252 falls per sequence, not for the whole text: C3 A9 E9
// gives U+00E9 twice.
std::string AnsiToUtf8(std::string_view ABytes) {
  std::string out;
  out.reserve(ABytes.size());
  ForEachCodePoint(ABytes, [&](char32_t cp) { AppendUtf8(out, cp); });
  return out;
}
