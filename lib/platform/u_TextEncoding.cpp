/*
 * Converts whole texts between file bytes and UTF-8. DecodeText compares the first bytes with
 * three marks, strips the one that matches and reports it through AFound. EncodeText puts the mark
 * back, so passing it the AFound value keeps a file's encoding. UTF-16 is built and split byte by
 * byte, which makes the result independent of the host's byte order.
 */
#include "u_TextEncoding.h"

#include "u_StrUtils.h"

namespace {

bool StartsWith(std::string_view ABytes, std::string_view AMark) {
  // substr stops at the end of the input, so text shorter than the mark just compares unequal.
  return ABytes.substr(0, AMark.size()) == AMark;
}

std::u16string ReadUtf16(std::string_view ABytes, bool ABigEndian) {
  std::u16string units(ABytes.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) {
    // Without the unsigned cast a byte such as 0xAC could be sign-extended and spoil the other
    // half; AC 20 in little-endian order gives 0x20AC.
    const auto b0 = static_cast<unsigned char>(ABytes[2 * i]);
    const auto b1 = static_cast<unsigned char>(ABytes[2 * i + 1]);
    units[i] = static_cast<char16_t>(ABigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0);
  }
  return units;
}

std::string WriteUtf16(std::u16string_view AUnits, bool ABigEndian) {
  std::string out;
  out.reserve(2 * AUnits.size());
  for (const char16_t u : AUnits) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += ABigEndian ? hi : lo;
    out += ABigEndian ? lo : hi;
  }
  return out;
}

constexpr std::string_view kBomUtf8 = "\xEF\xBB\xBF";
constexpr std::string_view kBomUtf16LE = "\xFF\xFE";
constexpr std::string_view kBomUtf16BE = "\xFE\xFF";

}  // namespace

std::string DecodeText(std::string_view ABytes, TTextEncoding& AFound) {
  if (StartsWith(ABytes, kBomUtf8)) {
    AFound = TTextEncoding::teUtf8;
    // The rest gets the same conversion as unmarked text, not a plain copy.
    return AnsiToUtf8(ABytes.substr(kBomUtf8.size()));
  }
  if (StartsWith(ABytes, kBomUtf16LE)) {
    AFound = TTextEncoding::teUtf16LE;
    return Utf16ToUtf8(ReadUtf16(ABytes.substr(2), false));
  }
  if (StartsWith(ABytes, kBomUtf16BE)) {
    AFound = TTextEncoding::teUtf16BE;
    return Utf16ToUtf8(ReadUtf16(ABytes.substr(2), true));
  }
  AFound = TTextEncoding::teAnsi;
  return AnsiToUtf8(ABytes);
}

std::string EncodeText(std::string_view AText, TTextEncoding AEncoding) {
  switch (AEncoding) {
    case TTextEncoding::teUtf8:
      return std::string(kBomUtf8) + std::string(AText);
    case TTextEncoding::teUtf16LE:
      return std::string(kBomUtf16LE) + WriteUtf16(Utf8ToUtf16(AText), false);
    case TTextEncoding::teUtf16BE:
      return std::string(kBomUtf16BE) + WriteUtf16(Utf8ToUtf16(AText), true);
    case TTextEncoding::teAnsi:
      break;
  }
  return std::string(AText);
}
