/*
 * Judges a tile's body in stages: its length against the recorded tile size, then its leading
 * bytes against a table of image signatures, then a full check by the matching format's function.
 * The verdict pairs a failure with a separate remark, given when one of the tile's two texts names
 * a different image type than the body has. CheckTileValueContent unpacks a stored value and feeds
 * its parts to the same stages.
 */
#include "u_TileContentCheck.h"

#include <algorithm>
#include <array>

#include "u_BerkeleyDBValue.h"
#include "u_GifCheck.h"
#include "u_JpegCheck.h"
#include "u_PngCheck.h"
#include "u_RecordCheck.h"
#include "u_StrUtils.h"
#include "u_WebpCheck.h"

namespace {

struct TImageFormat {
  const char* Name;
  std::string_view Signature;  // "?" matches any byte
  std::array<std::string_view, 2> TypeNames;
  std::string (*Check)(const uint8_t* AData, size_t ASize);
};

using namespace std::string_view_literals;

// No two signatures share a first byte, so at most one entry fits a body and the order is free. An
// empty type name fills an unused slot.
const TImageFormat kImageFormats[] = {
    {"PNG", "\x89PNG\r\n\x1a\n"sv, {"image/png"sv, ""sv}, CheckPngImage},
    {"JPEG", "\xff\xd8\xff"sv, {"image/jpeg"sv, "image/jpg"sv}, CheckJpegImage},
    {"GIF", "GIF8?a"sv, {"image/gif"sv, ""sv}, CheckGifImage},
    {"WebP", "RIFF????WEBP"sv, {"image/webp"sv, ""sv}, CheckWebpImage},
};

bool HasSignature(const uint8_t* ABody, size_t ASize, std::string_view ASignature) {
  if (ASize < ASignature.size()) return false;
  for (size_t i = 0; i < ASignature.size(); ++i) {
    // The cast matters where char is signed: 0x89 in the PNG signature would otherwise be negative
    // and never equal the body's byte.
    if (ASignature[i] != '?' && static_cast<uint8_t>(ASignature[i]) != ABody[i]) return false;
  }
  return true;
}

const TImageFormat* FormatOfBody(const uint8_t* ABody, size_t ASize) {
  for (const TImageFormat& format : kImageFormats) {
    if (HasSignature(ABody, ASize, format.Signature)) return &format;
  }
  return nullptr;
}

const TImageFormat* FormatNamedBy(std::string_view AText) {
  for (const TImageFormat& format : kImageFormats) {
    for (const std::string_view name : format.TypeNames) {
      // Without the test for an empty name, an empty text would match the unused slot of the PNG
      // entry.
      if (!name.empty() && AText == name) return &format;
    }
  }
  return nullptr;
}

std::string NotAnImage(const uint8_t* ABody, size_t ASize) {
  // Enough bytes for the quoted characters and for telling that more follow.
  std::string text(ABody, ABody + std::min(ASize, kQuotedLength + 1));
  for (char& c : text) {
    // Bytes above 0x7E become dots whether char is signed or not: 0xFF is either -1, below the
    // blank, or 255, above the tilde.
    if (c < ' ' || c > '~') c = '.';
  }
  return "Not an image: " + QuoteText(text);
}

std::string SizeFailure(size_t ABodySize, int32_t ATileSize) {
  // A negative tile size counts as 0, so a body of 5 bytes with size -1 gives "Tile body too long:
  // 5 of 0 bytes".
  const size_t tileSize = static_cast<size_t>(std::max(ATileSize, 0));
  if (ABodySize == tileSize) return {};
  const char* what = ABodySize < tileSize ? "Tile body truncated: " : "Tile body too long: ";
  return what + std::to_string(ABodySize) + " of " + std::to_string(tileSize) + " bytes";
}

// Returns the remark for a text that names another type than the body's.
std::string Mismatch(const TImageFormat& ABody, std::u16string_view AText1,
                     std::u16string_view AText2) {
  for (const std::u16string_view text : {AText1, AText2}) {
    const std::string name = LowerCaseAscii(Utf16ToUtf8(text));
    const TImageFormat* named = FormatNamedBy(name);
    // Entries are compared by address, so "image/jpg" on a JPEG body is no mismatch, and a text
    // that names no known type is passed over. The first text that disagrees gives the remark.
    if (named != nullptr && named != &ABody) {
      return "Type mismatch: " + name + " named, body is " + ABody.Name;
    }
  }
  return {};
}

}  // namespace

TTileContentVerdict CheckTileContent(const uint8_t* ABody, size_t ABodySize, int32_t ATileSize,
                                     std::u16string_view AText1, std::u16string_view AText2,
                                     TTileFileKind AKind) {
  if (std::string failure = SizeFailure(ABodySize, ATileSize); !failure.empty()) {
    return {std::move(failure), {}};
  }
  // With the sizes already found equal, an empty body gets here only when the tile size is 0 or
  // negative.
  if (ABodySize == 0) {
    if (AKind == TTileFileKind::TileNotExists) return {};
    return {"Tile body empty", {}};
  }
  const TImageFormat* format = FormatOfBody(ABody, ABodySize);
  if (format == nullptr) return {NotAnImage(ABody, ABodySize), {}};
  // The remark is worked out even when the image check fails, so one verdict can hold both.
  return {format->Check(ABody, ABodySize), Mismatch(*format, AText1, AText2)};
}

TTileContentVerdict CheckTileValueContent(const uint8_t* AValue, int32_t AValueSize,
                                          TTileFileKind AKind) {
  const TBerkeleyDBValue value(AValue, AValueSize, false);
  const int32_t offset = value.GetTileBodyOffset();
  // The offset must not exceed AValueSize, as a negative difference would turn into a huge size_t.
  return CheckTileContent(AValue + offset, static_cast<size_t>(AValueSize - offset),
                          value.GetTileSize(), value.GetTileText1(), value.GetTileText2(), AKind);
}
