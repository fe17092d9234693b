/*
 * Turns a record's raw key and value into a TTileRecord. DecodeTileRecord moves the bytes in,
 * takes the position from the key, runs the checks, and reads the value's fields last. The body is
 * not copied: Body() is a view into the record's own Value.
 */
#include "u_TileRecord.h"

#include <algorithm>

#include "u_BerkeleyDBKey.h"
#include "u_BerkeleyDBValue.h"
#include "u_StrUtils.h"

namespace {

const uint8_t* BytesOf(std::string_view AText) {
  return reinterpret_cast<const uint8_t*>(AText.data());
}

// Reads the point and version of a tile key's bytes into ARecord.
void DecodeKey(TTileRecord& ARecord) {
  const size_t size = ARecord.Key.size();
  // A key of another size keeps the defaults: column and row 0, not versioned, not meta.
  if (size != kBerkeleyDBKeySize && size != kBerkeleyDBVersionedKeySize) return;
  const uint8_t* bytes = BytesOf(ARecord.Key);
  const TPoint point = DecodePoint(bytes);
  ARecord.Position.Column = point.X;
  ARecord.Position.Row = point.Y;
  ARecord.Versioned = size == kBerkeleyDBVersionedKeySize;
  // The version follows the point, high byte first: bytes 01 02 give 258.
  if (ARecord.Versioned) ARecord.Version = static_cast<uint16_t>((bytes[8] << 8) | bytes[9]);
  ARecord.IsMeta =
      ARecord.Versioned ? ARecord.Version == MetaKeyVersion : point == TPoint{MetaKeyX, MetaKeyY};
}

// Reads the fields of a tile value that passed the checks into ARecord.
void DecodeValue(TTileRecord& ARecord) {
  const TBerkeleyDBValue value(BytesOf(ARecord.Value), static_cast<int32_t>(ARecord.Value.size()),
                               false);
  ARecord.Date = value.GetTileDate();
  ARecord.ContentType = Utf16ToUtf8(value.GetTileText1());
  ARecord.HasBody = value.GetTileBody() != nullptr;
  // An offset stays right when the record is copied or moved; a pointer into Value might not.
  if (ARecord.HasBody)
    ARecord.BodyOffset = static_cast<size_t>(value.GetTileBody() - value.GetData());
}

}  // namespace

std::string_view TTileRecord::Body() const {
  return HasBody ? std::string_view(Value).substr(BodyOffset) : std::string_view();
}

bool TTileRecord::IsInGrid() const {
  // The cap keeps the shift within int64_t. At zoom 3 the side is 8, so columns and rows run from
  // 0 to 7.
  const int64_t side = int64_t{1} << std::min<int>(Position.Zoom, 62);
  return Position.Column >= 0 && Position.Column < side && Position.Row >= 0 && Position.Row < side;
}

std::optional<TCaughtError> RecordCheckFailure(std::string_view AKey, std::string_view AValue,
                                               const TRecordChecks& AChecks) {
  return RecordFault(AChecks, BytesOf(AKey), static_cast<int32_t>(AKey.size()), BytesOf(AValue),
                     static_cast<int32_t>(AValue.size()));
}

TTileRecord DecodeTileRecord(uint8_t AZoom, std::string AKey, std::string AValue,
                             const TRecordChecks& AChecks) {
  TTileRecord record;
  record.Key = std::move(AKey);
  record.Value = std::move(AValue);
  record.Position.Zoom = AZoom;
  DecodeKey(record);
  record.Failure = RecordCheckFailure(record.Key, record.Value, AChecks);
  // DecodeValue relies on a value that passed, and DecodeKey has already set IsMeta.
  if (!record.Failure && !record.IsMeta) DecodeValue(record);
  return record;
}
