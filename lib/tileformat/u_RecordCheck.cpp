#include "u_RecordCheck.h"

#include <algorithm>
#include <memory>
#include <string>

#include "u_BerkeleyDBKey.h"
#include "u_BerkeleyDBValue.h"
#include "u_HexText.h"

namespace {

// One side of a record: its bytes and, when the caller has it, its text for messages.
struct TRecordPart {
  const uint8_t* Data;
  int32_t Size;
  const std::string_view* Text;

  std::string Quote() const {
    if (Text) return QuoteText(*Text);
    // Enough bytes for the quoted characters and for telling that more follow.
    const size_t size = std::min(static_cast<size_t>(std::max(Size, 0)), kQuotedLength / 2 + 1);
    return QuoteText(BytesToHex(Data, size));
  }
};

IBerkeleyDBKeyPtr MakeKey(const TRecordPart& AKey) {
  if (AKey.Size == kBerkeleyDBKeySize && AKey.Data) {
    return std::make_shared<TBerkeleyDBKey>(AKey.Data, AKey.Size, false);
  }
  auto key = std::make_shared<TBerkeleyDBVersionedKey>(TPoint{0, 0}, 0);
  if (!key->Assign(AKey.Data, AKey.Size, false)) {
    throw Exception("Versioned meta-key assign filed: " + AKey.Quote());
  }
  return key;
}

void CheckValue(const IBerkeleyDBKeyPtr& AKey, const TRecordPart& AValue) {
  if (!IsMetaKey(AKey)) {
    const TBerkeleyDBValue value(AValue.Data, AValue.Size, false);
  } else if (!std::dynamic_pointer_cast<IBerkeleyDBVersionedKey>(AKey)) {
    TBerkeleyDBMetaValue meta(0);
    if (!meta.Assign(AValue.Data, AValue.Size, false)) {
      throw Exception("Meta-Value assign filed: " + AValue.Quote());
    }
  } else {
    const TBerkeleyDBVersionedMetaValue value(AValue.Data, AValue.Size, false);
  }
}

void CheckParts(const TRecordPart& AKey, const TRecordPart& AValue) {
  CheckValue(MakeKey(AKey), AValue);
}

}  // namespace

std::string QuoteText(std::string_view AText) {
  if (AText.size() <= kQuotedLength) return std::string(AText);
  return std::string(AText.substr(0, kQuotedLength)) + "...";
}

void CheckRecordData(const uint8_t* AKey, int32_t AKeySize, const uint8_t* AValue,
                     int32_t AValueSize) {
  CheckParts({AKey, AKeySize, nullptr}, {AValue, AValueSize, nullptr});
}

void CheckRecordData(const uint8_t* AKey, int32_t AKeySize, const uint8_t* AValue,
                     int32_t AValueSize, std::string_view AKeyText, std::string_view AValueText) {
  CheckParts({AKey, AKeySize, &AKeyText}, {AValue, AValueSize, &AValueText});
}
