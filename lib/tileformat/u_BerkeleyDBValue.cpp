#include "u_BerkeleyDBValue.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "CRC32.h"
#include "u_BerkeleyDBValueZlib.h"
#include "u_ByteOrder.h"

namespace {

constexpr int32_t kTileValueFixedSize = 20;
constexpr int32_t kMetaValueSize = 12;
constexpr int32_t kVersionedMetaValueFixedSize = 10;
constexpr int32_t kElementFixedSize = 20;
constexpr int32_t kChecksumOffset = 4;

std::string Hex8(uint32_t AValue) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", AValue);
  return text;
}

std::array<uint8_t, 4> ReadMagic(const uint8_t* AData) {
  std::array<uint8_t, 4> magic;
  std::memcpy(magic.data(), AData, magic.size());
  return magic;
}

// Reads a UTF-16LE text that ends with a zero unit from APos; moves APos past the zero
// unit. Returns false when no zero unit lies before ASize.
bool ReadText(const uint8_t* AData, int32_t ASize, int32_t& APos, std::u16string& AText) {
  AText.clear();
  for (int32_t pos = APos; pos <= ASize - 2; pos += 2) {
    const auto unit = ReadLittleEndian<char16_t>(AData + pos);
    if (unit == 0) {
      APos = pos + 2;
      return true;
    }
    AText.push_back(unit);
  }
  return false;
}

// Returns the size of a text with its zero unit.
size_t TextSize(std::u16string_view AText) { return 2 * (AText.size() + 1); }

// Writes the text and its zero unit at APos; returns the position after them.
size_t WriteText(uint8_t* AData, size_t APos, std::u16string_view AText) {
  for (const char16_t unit : AText) {
    WriteLittleEndian(AData + APos, unit);
    APos += 2;
  }
  WriteLittleEndian<char16_t>(AData + APos, 0);
  return APos + 2;
}

// Reads both texts from APos or raises "<AContext> - TileTextN not terminated".
void ReadTexts(const uint8_t* AData, int32_t ASize, int32_t& APos, std::u16string& AText1,
               std::u16string& AText2, const char* AContext) {
  if (!ReadText(AData, ASize, APos, AText1)) {
    throw EBerkeleyDBBadValue(std::string(AContext) + " - TileText1 not terminated");
  }
  if (!ReadText(AData, ASize, APos, AText2)) {
    throw EBerkeleyDBBadValue(std::string(AContext) + " - TileText2 not terminated");
  }
}

[[noreturn]] void RaiseTooShort(const char* AContext, int32_t ASize) {
  throw EBerkeleyDBBadValue(std::string(AContext) + " - too short: " + std::to_string(ASize) +
                            " bytes");
}

}  // namespace

std::vector<uint8_t> MakeTileValue(int32_t ATileSize, double ATileDate, std::u16string_view AText1,
                                   std::u16string_view AText2, const uint8_t* ABody,
                                   size_t ABodySize) {
  std::vector<uint8_t> bytes(kTileValueFixedSize + TextSize(AText1) + TextSize(AText2) + ABodySize);
  std::memcpy(bytes.data(), kTileValueMagic.data(), kTileValueMagic.size());
  WriteLittleEndian(bytes.data() + 8, ATileSize);
  WriteLittleEndian(bytes.data() + 12, ATileDate);
  size_t pos = WriteText(bytes.data(), kTileValueFixedSize, AText1);
  pos = WriteText(bytes.data(), pos, AText2);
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
  static constexpr const char* kContext = "Read value error";
  FValue.reset();
  FBytes.Take(AData, ASize, AOwnMem);
  if (ASize < 4) RaiseTooShort(kContext, ASize);
  TValue value;
  value.Magic = ReadMagic(AData);
  if (value.Magic != kTileValueMagic) {
    throw EBerkeleyDBBadValue("Read value error - bad magic: 0x" +
                              Hex8(ReadLittleEndian<uint32_t>(AData)));
  }
  if (ASize < kTileValueFixedSize) RaiseTooShort(kContext, ASize);
  value.Checksum = ReadLittleEndian<uint32_t>(AData + kChecksumOffset);
  if (CalcCRC32ZeroedField(AData, ASize, kChecksumOffset) != value.Checksum) {
    throw EBerkeleyDBBadValue("Read value error - bad checksumm: 0x" + Hex8(value.Checksum));
  }
  value.TileSize = ReadLittleEndian<int32_t>(AData + 8);
  if (value.TileSize < 0) {
    throw EBerkeleyDBBadValue("Read value error - bad TileSize: " +
                              std::to_string(ReadLittleEndian<uint32_t>(AData + 8)));
  }
  value.TileDate = ReadLittleEndian<double>(AData + 12);
  if (std::isnan(value.TileDate)) throw EBerkeleyDBBadValue("Read value error - bad TileDate: NaN");
  int32_t pos = kTileValueFixedSize;
  ReadTexts(AData, ASize, pos, value.TileText1, value.TileText2, kContext);
  if (value.TileSize > 0) value.TileBody = AData + pos;
  FValue = std::move(value);
  return true;
}

TBerkeleyDBMetaValue::TBerkeleyDBMetaValue(int32_t ANumber) { SetMetaNumber(ANumber); }

void TBerkeleyDBMetaValue::SetMetaNumber(int32_t ANumber) {
  auto* bytes = new uint8_t[kMetaValueSize];
  std::memcpy(bytes, kMetaValueMagic.data(), kMetaValueMagic.size());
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
  const auto badSize = [ASize] {
    return EBerkeleyDBBadValue("Read meta-value error - bad size: " + std::to_string(ASize));
  };
  if (ASize < 4) throw badSize();
  TMeta meta;
  meta.Magic = ReadMagic(AData);
  if (meta.Magic != kMetaValueMagic) return false;
  if (ASize != kMetaValueSize) throw badSize();
  meta.MetaNumber = ReadLittleEndian<int32_t>(AData + 8);
  meta.Checksum = CalcCRC32ZeroedField(AData, kMetaValueSize, kChecksumOffset);
  if (meta.Checksum != ReadLittleEndian<uint32_t>(AData + kChecksumOffset)) {
    throw EBerkeleyDBBadValue("Read meta-value error - bad checksumm: 0x" + Hex8(meta.Checksum));
  }
  FMeta = meta;
  return true;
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
  static constexpr const char* kContext = "Read meta-value element error";
  FBytes.Take(AData, ASize, AOwnMem);
  if (!FElement) FElement.emplace();
  TVersionedMetaValueElement& element = *FElement;
  if (ASize < kElementFixedSize) RaiseTooShort(kContext, ASize);
  element.ElementWord1 = ReadLittleEndian<uint16_t>(AData);
  element.ElementWord2 = ReadLittleEndian<uint16_t>(AData + 2);
  element.TileSize = ReadLittleEndian<int32_t>(AData + 4);
  if (element.TileSize < 0) {
    throw EBerkeleyDBBadValue("Read meta-value element error - bad TileSize: " +
                              std::to_string(element.TileSize));
  }
  element.TileDate = ReadLittleEndian<double>(AData + 8);
  if (std::isnan(element.TileDate)) {
    throw EBerkeleyDBBadValue("Read meta-value element error - bad TileDate: NaN");
  }
  element.ElementNumber = ReadLittleEndian<int32_t>(AData + 16);
  int32_t pos = kElementFixedSize;
  ReadTexts(AData, ASize, pos, element.TileText1, element.TileText2, kContext);
  if (!FBytes.OwnMem) Serialize();
  return true;
}

void TBerkeleyDBVersionedMetaValueElement::Serialize() {
  const TVersionedMetaValueElement& element = *FElement;
  const size_t size = kElementFixedSize + TextSize(element.TileText1) + TextSize(element.TileText2);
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
  FBytes.Take(bytes, static_cast<int32_t>(size), true);
}

TBerkeleyDBVersionedMetaValue::TBerkeleyDBVersionedMetaValue()
    : FValue(TVersionedMetaValue{kVersionedMetaValueMagic, 0, 0, {}}) {
  Rebuild();
}

TBerkeleyDBVersionedMetaValue::TBerkeleyDBVersionedMetaValue(const uint8_t* AData, int32_t ASize,
                                                             bool AOwnMem) {
  // Assign raises on bad bytes; false would be a fault of this unit.
  Assert(Assign(AData, ASize, AOwnMem), "TBerkeleyDBVersionedMetaValue.Assign fail!",
         "u_BerkeleyDBValue", __LINE__);
}

bool TBerkeleyDBVersionedMetaValue::Assign(const uint8_t* AData, int32_t ASize, bool AOwnMem) {
  static constexpr const char* kContext = "Read versioned meta-value error";
  FValue.reset();
  FBytes.Take(AData, ASize, AOwnMem);
  TZBuffer inflated;
  if (DecompressWithHeader(AData, ASize, inflated)) {
    FBytes.Take(inflated.Data.release(), inflated.Size, true);
  }
  const uint8_t* data = FBytes.Data;
  const int32_t size = FBytes.Size;
  if (size < 4) RaiseTooShort(kContext, size);
  TVersionedMetaValue value;
  value.Magic = ReadMagic(data);
  if (value.Magic != kVersionedMetaValueMagic) {
    throw EBerkeleyDBBadValue("Read versioned meta-value error - bad magic: 0x" +
                              Hex8(ReadLittleEndian<uint32_t>(data)));
  }
  if (size < kVersionedMetaValueFixedSize) RaiseTooShort(kContext, size);
  value.Checksum = ReadLittleEndian<uint32_t>(data + kChecksumOffset);
  if (CalcCRC32ZeroedField(data, size, kChecksumOffset) != value.Checksum) {
    throw EBerkeleyDBBadValue("Read versioned meta-value error - bad checksumm: 0x" +
                              Hex8(value.Checksum));
  }
  value.ElementCount = ReadLittleEndian<uint16_t>(data + 8);
  value.Elements.reserve(value.ElementCount);
  int32_t pos = kVersionedMetaValueFixedSize;
  for (uint16_t i = 0; i < value.ElementCount; ++i) {
    if (pos >= size) {
      throw EBerkeleyDBBadValue("Read versioned meta-value error - ElementCount " +
                                std::to_string(value.ElementCount) + " points past the end");
    }
    auto element = std::make_shared<TBerkeleyDBVersionedMetaValueElement>(data + pos, size - pos);
    pos += element->GetSize();
    value.Elements.push_back(std::move(element));
  }
  FValue = std::move(value);
  return true;
}

void TBerkeleyDBVersionedMetaValue::AssertIndex(uint16_t AIndex, int ALine) const {
  Assert(FValue && AIndex < FValue->Elements.size(), "Element index out of range",
         "u_BerkeleyDBValue", ALine);
}

IBerkeleyDBVersionedMetaValueElementPtr TBerkeleyDBVersionedMetaValue::GetElement(
    uint16_t AIndex) const {
  AssertIndex(AIndex, __LINE__);
  return FValue->Elements[AIndex];
}

uint16_t TBerkeleyDBVersionedMetaValue::AddElement(
    const IBerkeleyDBVersionedMetaValueElementPtr& AElement) {
  Assert(FValue && FValue->Elements.size() < std::numeric_limits<uint16_t>::max(),
         "Too many elements", "u_BerkeleyDBValue", __LINE__);
  FValue->Elements.push_back(AElement);
  FValue->ElementCount = static_cast<uint16_t>(FValue->Elements.size());
  Rebuild();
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
  WriteLittleEndian(bytes.data() + 8, value.ElementCount);
  size_t pos = kVersionedMetaValueFixedSize;
  for (const auto& element : value.Elements) {
    std::memcpy(bytes.data() + pos, element->GetData(), static_cast<size_t>(element->GetSize()));
    pos += static_cast<size_t>(element->GetSize());
  }
  value.Checksum = CalcCRC32(bytes.data(), size);
  WriteLittleEndian(bytes.data() + kChecksumOffset, value.Checksum);
  TZBuffer envelope = CompressWithHeader(bytes.data(), static_cast<int32_t>(size));
  FBytes.Take(envelope.Data.release(), envelope.Size, true);
}
