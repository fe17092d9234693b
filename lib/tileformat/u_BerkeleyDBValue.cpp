/*
 * Parses, checks and builds the binary values of a tile database: tile values, 12-byte meta values
 * and element lists that may sit in a zlib envelope. Each of these three readers has one Read that
 * stops at the first violation and returns its message; Assign throws that message, while Check
 * hands it back as a result, so both follow the same rules. Their Assign drops the parsed fields
 * and takes the new bytes before reading, so after a failure the object holds bytes but no parsed
 * value. Changes to a list end in Rebuild, which computes the checksum over the plain bytes and
 * then compresses them.
 */
#include "u_BerkeleyDBValue.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include "CRC32.h"
#include "u_BerkeleyDBValueZlib.h"
#include "u_ByteOrder.h"

namespace {

// The two sizes of 20 belong to different layouts: 4 + 4 + 4 + 8 for the head of a tile value, 2 +
// 2 + 4 + 8 + 4 for an element. Changing one must not change the other.
constexpr int32_t kTileValueFixedSize = 20;
constexpr int32_t kMetaValueSize = 12;
constexpr int32_t kVersionedMetaValueFixedSize = 10;
constexpr int32_t kElementFixedSize = 20;
constexpr int32_t kChecksumOffset = 4;

std::string Hex8(uint32_t AValue) {
  // Eight hex digits and the closing zero fill the nine characters exactly.
  char text[9];
  std::snprintf(text, sizeof text, "%08X", AValue);
  return text;
}

std::array<uint8_t, 4> ReadMagic(const uint8_t* AData) {
  std::array<uint8_t, 4> magic;
  std::memcpy(magic.data(), AData, magic.size());
  return magic;
}

// Where a UTF-16LE text lies in a value: from Start up to its zero unit at End.
struct TTextPlace {
  int32_t Start = 0;
  int32_t End = 0;
};

// Finds the zero unit that ends the text at APos and moves APos past it. Returns false
// when no zero unit lies before ASize.
bool FindText(const uint8_t* AData, int32_t ASize, int32_t& APos, TTextPlace& APlace) {
  // Steps in whole units from APos, so two zero bytes that belong to neighbouring units do not end
  // the text. With APos = 20, ASize = 24 and the bytes 41 00 00 00, the unit at 22 is zero: the
  // place is {20, 22} and APos becomes 24. The bound is signed, so with fewer than two bytes left
  // the loop does not run.
  for (int32_t pos = APos; pos <= ASize - 2; pos += 2) {
    if (ReadLittleEndian<char16_t>(AData + pos) == 0) {
      APlace = {APos, pos};
      APos = pos + 2;
      return true;
    }
  }
  return false;
}

std::u16string TextAt(const uint8_t* AData, const TTextPlace& APlace) {
  // FindText moves two bytes at a time, so this difference is even and the division below loses
  // nothing.
  const auto bytes = static_cast<size_t>(APlace.End - APlace.Start);
  std::u16string text(bytes / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    text[i] = ReadLittleEndian<char16_t>(AData + APlace.Start + 2 * i);
  }
  return text;
}

// Returns the size of a text with its zero unit.
size_t TextSize(std::u16string_view AText) { return 2 * (AText.size() + 1); }

// Writes the text and its zero unit at APos; returns the position after them.
size_t WriteText(uint8_t* AData, size_t APos, std::u16string_view AText) {
  // The text must contain no zero unit of its own, since FindText ends a text at the first one.
  for (const char16_t unit : AText) {
    WriteLittleEndian(AData + APos, unit);
    APos += 2;
  }
  WriteLittleEndian<char16_t>(AData + APos, 0);
  return APos + 2;
}

// Finds both texts from APos; returns "<AContext> - TileTextN not terminated" when one
// has no zero unit.
std::optional<std::string> FindTexts(const uint8_t* AData, int32_t ASize, int32_t& APos,
                                     std::array<TTextPlace, 2>& ATexts, const char* AContext) {
  // APos runs on from one text to the next. After success it is the first byte behind both: the
  // body of a tile value, or the end of an element.
  if (!FindText(AData, ASize, APos, ATexts[0])) {
    return std::string(AContext) + " - TileText1 not terminated";
  }
  if (!FindText(AData, ASize, APos, ATexts[1])) {
    return std::string(AContext) + " - TileText2 not terminated";
  }
  return std::nullopt;
}

std::string TooShort(const char* AContext, int32_t ASize) {
  return std::string(AContext) + " - too short: " + std::to_string(ASize) + " bytes";
}

// Reads the head of a tile or versioned meta value: AMagic in 4 bytes or more, then,
// in AFixedSize bytes or more, the checksum into AChecksum, which must match. Returns the
// message of the first violation.
std::optional<std::string> ReadHead(const uint8_t* AData, int32_t ASize,
                                    const std::array<uint8_t, 4>& AMagic, int32_t AFixedSize,
                                    const char* AContext, uint32_t& AChecksum) {
  // The magic is judged before the full head length, so six bytes with a foreign magic give "bad
  // magic", while six bytes with the right one give "too short".
  if (ASize < 4) return TooShort(AContext, ASize);
  if (ReadMagic(AData) != AMagic) {
    return std::string(AContext) + " - bad magic: 0x" + Hex8(ReadLittleEndian<uint32_t>(AData));
  }
  if (ASize < AFixedSize) return TooShort(AContext, ASize);
  AChecksum = ReadLittleEndian<uint32_t>(AData + kChecksumOffset);
  // The sum runs over all ASize bytes, so for a tile value it covers the body as well as the head.
  if (CalcCRC32ZeroedField(AData, ASize, kChecksumOffset) != AChecksum) {
    return std::string(AContext) + " - bad checksumm: 0x" + Hex8(AChecksum);
  }
  return std::nullopt;
}

// Returns the check of a reader whose violations Assign raises as EBerkeleyDBBadValue.
TValueCheck BadValueCheck(std::optional<std::string> AViolation) {
  if (!AViolation) return {};
  // The exception is built only to be described, not thrown, which gives Check the same kind and
  // message that Assign raises.
  return {false, Describe(EBerkeleyDBBadValue(std::move(*AViolation)))};
}

// Reads one element from the front of ASize bytes into AElement, field by field, and its
// length into ALength; returns the message of the first violation.
std::optional<std::string> ReadElement(const uint8_t* AData, int32_t ASize,
                                       TVersionedMetaValueElement& AElement, int32_t& ALength) {
  static constexpr const char* kContext = "Read meta-value element error";
  // ASize is all that is left of the surrounding bytes, not the element's own length, which is
  // known only once both texts are found.
  if (ASize < kElementFixedSize) return TooShort(kContext, ASize);
  AElement.ElementWord1 = ReadLittleEndian<uint16_t>(AData);
  AElement.ElementWord2 = ReadLittleEndian<uint16_t>(AData + 2);
  AElement.TileSize = ReadLittleEndian<int32_t>(AData + 4);
  if (AElement.TileSize < 0) {
    return "Read meta-value element error - bad TileSize: " + std::to_string(AElement.TileSize);
  }
  AElement.TileDate = ReadLittleEndian<double>(AData + 8);
  if (std::isnan(AElement.TileDate)) return "Read meta-value element error - bad TileDate: NaN";
  AElement.ElementNumber = ReadLittleEndian<int32_t>(AData + 16);
  int32_t pos = kElementFixedSize;
  std::array<TTextPlace, 2> texts;
  if (auto violation = FindTexts(AData, ASize, pos, texts, kContext)) return violation;
  AElement.TileText1 = TextAt(AData, texts[0]);
  AElement.TileText2 = TextAt(AData, texts[1]);
  // Two empty texts take 2 bytes each, so the shortest element is 20 + 2 + 2 = 24 bytes.
  ALength = pos;
  return std::nullopt;
}

}  // namespace

std::vector<uint8_t> MakeTileValue(int32_t ATileSize, double ATileDate, std::u16string_view AText1,
                                   std::u16string_view AText2, const uint8_t* ABody,
                                   size_t ABodySize) {
  // The vector starts out zeroed, and the checksum at the end relies on that: its own field must
  // still be zero when the sum is taken. Two empty texts and a body of 3 bytes give 20 + 2 + 2 + 3
  // = 27 bytes.
  std::vector<uint8_t> bytes(kTileValueFixedSize + TextSize(AText1) + TextSize(AText2) + ABodySize);
  std::memcpy(bytes.data(), kTileValueMagic.data(), kTileValueMagic.size());
  // Written as given and not compared with ABodySize. The caller must pass a size that is not
  // negative and a date that is not NaN, because Read rejects both.
  WriteLittleEndian(bytes.data() + 8, ATileSize);
  WriteLittleEndian(bytes.data() + 12, ATileDate);
  size_t pos = WriteText(bytes.data(), kTileValueFixedSize, AText1);
  pos = WriteText(bytes.data(), pos, AText2);
  // The test allows a null ABody when there is no body; memcpy must not be given a null pointer
  // even for zero bytes.
  if (ABodySize > 0) std::memcpy(bytes.data() + pos, ABody, ABodySize);
  WriteLittleEndian(bytes.data() + kChecksumOffset, CalcCRC32(bytes.data(), bytes.size()));
  return bytes;
}

TBerkeleyDBValue::TBerkeleyDBValue(const uint8_t* AData, int32_t ASize, bool AOwnMem) {
  // Assign raises on bad bytes; false would be a fault of this unit.
  Assert(Assign(AData, ASize, AOwnMem), "TBerkeleyDBValue.Assign fail!", "u_BerkeleyDBValue",
         __LINE__);
}

bool TBerkeleyDBValue::Assign(const uint8_t* AData, int32_t ASize, bool AOwnMem) {
  // Must come before Take: the old TileBody points into the old bytes, which Take may free.
  FValue.reset();
  // Taking the bytes before they are read means owned bytes are freed by FBytes even when the read
  // below throws, also out of the constructor. The caller must not free them after a failure.
  FBytes.Take(AData, ASize, AOwnMem);
  TValue value;
  if (auto violation = Read(AData, ASize, &value)) throw EBerkeleyDBBadValue(std::move(*violation));
  FValue = std::move(value);
  return true;
}

TValueCheck TBerkeleyDBValue::Check(const uint8_t* AData, int32_t ASize) {
  return BadValueCheck(Read(AData, ASize, nullptr));
}

std::optional<std::string> TBerkeleyDBValue::Read(const uint8_t* AData, int32_t ASize,
                                                  TValue* AValue) {
  static constexpr const char* kContext = "Read value error";
  uint32_t checksum = 0;
  if (auto violation =
          ReadHead(AData, ASize, kTileValueMagic, kTileValueFixedSize, kContext, checksum)) {
    return violation;
  }
  const auto tileSize = ReadLittleEndian<int32_t>(AData + 8);
  if (tileSize < 0) {
    // The message shows the size as unsigned: a stored -1 appears as 4294967295.
    return "Read value error - bad TileSize: " +
           std::to_string(ReadLittleEndian<uint32_t>(AData + 8));
  }
  const auto tileDate = ReadLittleEndian<double>(AData + 12);
  if (std::isnan(tileDate)) return "Read value error - bad TileDate: NaN";
  int32_t pos = kTileValueFixedSize;
  std::array<TTextPlace, 2> texts;
  if (auto violation = FindTexts(AData, ASize, pos, texts, kContext)) return violation;
  // TileBody points into AData, so it lives only as long as those bytes, and it is null when
  // TileSize is 0. The offset is set in both cases: with two empty texts it is 24. The stored
  // length of the body is the value's size less this offset, not TileSize.
  if (AValue) {
    *AValue = {kTileValueMagic,
               checksum,
               tileSize,
               tileDate,
               TextAt(AData, texts[0]),
               TextAt(AData, texts[1]),
               tileSize > 0 ? AData + pos : nullptr,
               pos};
  }
  return std::nullopt;
}

TBerkeleyDBMetaValue::TBerkeleyDBMetaValue(int32_t ANumber) { SetMetaNumber(ANumber); }

void TBerkeleyDBMetaValue::SetMetaNumber(int32_t ANumber) {
  auto* bytes = new uint8_t[kMetaValueSize];
  std::memcpy(bytes, kMetaValueMagic.data(), kMetaValueMagic.size());
  // The new array is uninitialised, and the sum below covers all 12 bytes, so the checksum field
  // has to be zeroed first.
  WriteLittleEndian<uint32_t>(bytes + kChecksumOffset, 0);
  WriteLittleEndian(bytes + 8, ANumber);
  const uint32_t checksum = CalcCRC32(bytes, kMetaValueSize);
  WriteLittleEndian(bytes + kChecksumOffset, checksum);
  FBytes.Take(bytes, kMetaValueSize, true);
  FMeta = TMeta{kMetaValueMagic, checksum, ANumber};
}

bool TBerkeleyDBMetaValue::Assign(const uint8_t* AData, int32_t ASize, bool AOwnMem) {
  FMeta.reset();
  FBytes.Take(AData, ASize, AOwnMem);
  TMeta meta;
  if (auto violation = Read(AData, ASize, meta)) throw EBerkeleyDBBadValue(std::move(*violation));
  // Read reports no violation for a foreign magic, so this test is what separates a refusal from
  // success. The bytes have been taken by then, with ownership if AOwnMem was set, while
  // GetMetaNumber returns -1.
  if (meta.Magic != kMetaValueMagic) return false;
  FMeta = meta;
  return true;
}

TValueCheck TBerkeleyDBMetaValue::Check(const uint8_t* AData, int32_t ASize) {
  TMeta meta;
  TValueCheck check = BadValueCheck(Read(AData, ASize, meta));
  // Bytes too short for a magic leave meta.Magic zeroed, which also differs from the expected one.
  // Testing Fault first keeps that case a violation and not a refusal.
  check.Refused = !check.Fault && meta.Magic != kMetaValueMagic;
  return check;
}

std::optional<std::string> TBerkeleyDBMetaValue::Read(const uint8_t* AData, int32_t ASize,
                                                      TMeta& AMeta) {
  const auto badSize = [ASize] {
    return "Read meta-value error - bad size: " + std::to_string(ASize);
  };
  if (ASize < 4) return badSize();
  AMeta.Magic = ReadMagic(AData);
  if (AMeta.Magic != kMetaValueMagic) return std::nullopt;
  // The exact length is tested only after the magic, so a longer value of another kind is refused
  // and not reported as malformed.
  if (ASize != kMetaValueSize) return badSize();
  AMeta.MetaNumber = ReadLittleEndian<int32_t>(AData + 8);
  // Holds the computed sum, not the stored one, and the message below shows it; ReadHead shows the
  // stored sum in its message.
  AMeta.Checksum = CalcCRC32ZeroedField(AData, kMetaValueSize, kChecksumOffset);
  if (AMeta.Checksum != ReadLittleEndian<uint32_t>(AData + kChecksumOffset)) {
    return "Read meta-value error - bad checksumm: 0x" + Hex8(AMeta.Checksum);
  }
  return std::nullopt;
}

TBerkeleyDBVersionedMetaValueElement::TBerkeleyDBVersionedMetaValueElement(const uint8_t* AData,
                                                                           int32_t AAvailable) {
  if (!Assign(AData, AAvailable, false)) FElement.reset();
}

TBerkeleyDBVersionedMetaValueElement::TBerkeleyDBVersionedMetaValueElement(
    const TVersionedMetaValueElement& AElement)
    : FElement(AElement) {
  Serialize();
}

bool TBerkeleyDBVersionedMetaValueElement::Assign(const uint8_t* AData, int32_t ASize,
                                                  bool AOwnMem) {
  FBytes.Take(AData, ASize, AOwnMem);
  if (!FElement) FElement.emplace();
  int32_t length = 0;
  if (auto violation = ReadElement(AData, ASize, *FElement, length)) {
    throw EBerkeleyDBBadValue(std::move(*violation));
  }
  // Owned bytes stay as given, so they must hold this one element and nothing behind it: Rebuild
  // copies GetSize() bytes of each element into the list. Borrowed bytes are replaced by a copy of
  // exact length.
  if (!FBytes.OwnMem) Serialize();
  return true;
}

void TBerkeleyDBVersionedMetaValueElement::Serialize() {
  const TVersionedMetaValueElement& element = *FElement;
  const size_t size = kElementFixedSize + TextSize(element.TileText1) + TextSize(element.TileText2);
  // Tested while the size is still a size_t, because the cast to int32_t at the end would not keep
  // a larger value.
  Assert(size <= static_cast<size_t>(std::numeric_limits<int32_t>::max()), "Element too large",
         "u_BerkeleyDBValue", __LINE__);
  auto* bytes = new uint8_t[size];
  WriteLittleEndian(bytes, element.ElementWord1);
  WriteLittleEndian(bytes + 2, element.ElementWord2);
  WriteLittleEndian(bytes + 4, element.TileSize);
  WriteLittleEndian(bytes + 8, element.TileDate);
  WriteLittleEndian(bytes + 16, element.ElementNumber);
  const size_t pos = WriteText(bytes, kElementFixedSize, element.TileText1);
  WriteText(bytes, pos, element.TileText2);
  // The fields hold their own copies of the texts, so the former bytes can be let go here.
  FBytes.Take(bytes, static_cast<int32_t>(size), true);
}

TBerkeleyDBVersionedMetaValue::TBerkeleyDBVersionedMetaValue()
    : FValue(TVersionedMetaValue{kVersionedMetaValueMagic, 0, 0, {}}) {
  // Fills in the checksum and the envelope, so even an empty list has bytes to store.
  Rebuild();
}

TBerkeleyDBVersionedMetaValue::TBerkeleyDBVersionedMetaValue(const uint8_t* AData, int32_t ASize,
                                                             bool AOwnMem) {
  // Assign raises on bad bytes; false would be a fault of this unit.
  Assert(Assign(AData, ASize, AOwnMem), "TBerkeleyDBVersionedMetaValue.Assign fail!",
         "u_BerkeleyDBValue", __LINE__);
}

bool TBerkeleyDBVersionedMetaValue::Assign(const uint8_t* AData, int32_t ASize, bool AOwnMem) {
  FValue.reset();
  FBytes.Take(AData, ASize, AOwnMem);
  TZBuffer inflated;
  if (DecompressWithHeader(AData, ASize, inflated)) {
    // From here on GetData gives the inflated bytes, whereas after a Rebuild it gives an envelope.
    FBytes.Take(inflated.Data.release(), inflated.Size, true);
  }
  TVersionedMetaValue value;
  // Reads from FBytes and not from AData: if the envelope was owned, the Take above has already
  // freed it.
  if (auto violation = Read(FBytes.Data, FBytes.Size, &value)) {
    throw EBerkeleyDBBadValue(std::move(*violation));
  }
  FValue = std::move(value);
  return true;
}

TValueCheck TBerkeleyDBVersionedMetaValue::Check(const uint8_t* AData, int32_t ASize) {
  TZBuffer inflated;
  if (const std::optional<int> rejected = InflateEnvelope(AData, ASize, inflated)) {
    return {false, Describe(EZDecompressionError(*rejected))};
  }
  // A Size of 0 means nothing was inflated, and the given bytes are then read as a plain value.
  if (inflated.Size > 0) return BadValueCheck(Read(inflated.Data.get(), inflated.Size, nullptr));
  return BadValueCheck(Read(AData, ASize, nullptr));
}

std::optional<std::string> TBerkeleyDBVersionedMetaValue::Read(const uint8_t* AData, int32_t ASize,
                                                               TVersionedMetaValue* AValue) {
  static constexpr const char* kContext = "Read versioned meta-value error";
  uint32_t checksum = 0;
  if (auto violation = ReadHead(AData, ASize, kVersionedMetaValueMagic,
                                kVersionedMetaValueFixedSize, kContext, checksum)) {
    return violation;
  }
  const auto count = ReadLittleEndian<uint16_t>(AData + 8);
  std::vector<IBerkeleyDBVersionedMetaValueElementPtr> elements;
  if (AValue) elements.reserve(count);
  int32_t pos = kVersionedMetaValueFixedSize;
  for (uint16_t i = 0; i < count; ++i) {
    // Catches a count that goes on after the bytes end on an element boundary: with a count of 2,
    // 34 bytes and one element of 24, pos is 10 + 24 = 34 at the second turn. An element that is
    // cut off is reported by ReadElement instead.
    if (pos >= ASize) {
      return "Read versioned meta-value error - ElementCount " + std::to_string(count) +
             " points past the end";
    }
    TVersionedMetaValueElement element;
    int32_t length = 0;
    // The element gets only the bytes that remain, and its length lies within them, so pos cannot
    // pass ASize.
    if (auto violation = ReadElement(AData + pos, ASize - pos, element, length)) return violation;
    pos += length;
    // The new object serializes its own bytes from the fields, so the list does not depend on
    // AData afterwards.
    if (AValue) elements.push_back(std::make_shared<TBerkeleyDBVersionedMetaValueElement>(element));
  }
  if (AValue) *AValue = {kVersionedMetaValueMagic, checksum, count, std::move(elements)};
  return std::nullopt;
}

void TBerkeleyDBVersionedMetaValue::AssertIndex(uint16_t AIndex, int ALine) const {
  // An empty FValue, as a failed Assign leaves it, fails here too. ALine is the caller's line, so
  // the failure points to the method that was given the index.
  Assert(FValue && AIndex < FValue->Elements.size(), "Element index out of range",
         "u_BerkeleyDBValue", ALine);
}

IBerkeleyDBVersionedMetaValueElementPtr TBerkeleyDBVersionedMetaValue::GetElement(
    uint16_t AIndex) const {
  AssertIndex(AIndex, __LINE__);
  // Hands out the list's own element, not a copy. The list's bytes are written only by Rebuild, so
  // a later Assign on the element does not show in them until the list is next changed.
  return FValue->Elements[AIndex];
}

uint16_t TBerkeleyDBVersionedMetaValue::AddElement(
    const IBerkeleyDBVersionedMetaValueElementPtr& AElement) {
  // With at most 65534 elements before the call, the new count is at most 65535 and fits the
  // 16-bit field.
  Assert(FValue && FValue->Elements.size() < std::numeric_limits<uint16_t>::max(),
         "Too many elements", "u_BerkeleyDBValue", __LINE__);
  FValue->Elements.push_back(AElement);
  FValue->ElementCount = static_cast<uint16_t>(FValue->Elements.size());
  Rebuild();
  // This is the new count, not an index: the first element added returns 1 and is found at index
  // 0.
  return FValue->ElementCount;
}

void TBerkeleyDBVersionedMetaValue::SetElement(
    uint16_t AIndex, const IBerkeleyDBVersionedMetaValueElementPtr& AElement) {
  AssertIndex(AIndex, __LINE__);
  FValue->Elements[AIndex] = AElement;
  Rebuild();
}

void TBerkeleyDBVersionedMetaValue::DeleteElement(uint16_t AIndex) {
  AssertIndex(AIndex, __LINE__);
  auto& elements = FValue->Elements;
  // The last element fills the gap, so the order is not kept and the index of the last one
  // changes: deleting index 1 from A, B, C, D leaves A, D, C.
  if (AIndex + 1u != elements.size()) elements[AIndex] = elements.back();
  elements.pop_back();
  FValue->ElementCount = static_cast<uint16_t>(elements.size());
  Rebuild();
}

void TBerkeleyDBVersionedMetaValue::Rebuild() {
  TVersionedMetaValue& value = *FValue;
  size_t size = kVersionedMetaValueFixedSize;
  for (const auto& element : value.Elements) size += static_cast<size_t>(element->GetSize());
  Assert(size <= static_cast<size_t>(std::numeric_limits<int32_t>::max()),
         "Versioned meta-value too large", "u_BerkeleyDBValue", __LINE__);
  std::vector<uint8_t> bytes(size);
  std::memcpy(bytes.data(), value.Magic.data(), value.Magic.size());
  WriteLittleEndian<uint32_t>(bytes.data() + kChecksumOffset, 0);
  // Written from the field and not from the vector's size, so a method that adds or removes
  // elements has to update ElementCount before it calls Rebuild.
  WriteLittleEndian(bytes.data() + 8, value.ElementCount);
  size_t pos = kVersionedMetaValueFixedSize;
  for (const auto& element : value.Elements) {
    // Copies each element's bytes as they stand; the total above was summed from the same GetSize,
    // so they fill the buffer exactly.
    std::memcpy(bytes.data() + pos, element->GetData(), static_cast<size_t>(element->GetSize()));
    pos += static_cast<size_t>(element->GetSize());
  }
  // Taken over the plain bytes before compression, because Read verifies it after inflating.
  value.Checksum = CalcCRC32(bytes.data(), size);
  WriteLittleEndian(bytes.data() + kChecksumOffset, value.Checksum);
  TZBuffer envelope = CompressWithHeader(bytes.data(), static_cast<int32_t>(size));
  FBytes.Take(envelope.Data.release(), envelope.Size, true);
}
