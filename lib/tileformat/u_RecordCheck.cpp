/*
 * Both CheckRecordData overloads pair the key and value as two parts and hand them to CheckParts,
 * which judges the key by its size first and then lets the key pick the check for the value. A
 * fault comes back as a described exception instead of being thrown. The parts only borrow the
 * caller's bytes and text, and a quote is built only once a message needs it.
 */
#include "u_RecordCheck.h"

#include <algorithm>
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
    // For a part of 40 bytes, 33 are converted to 66 digits, which QuoteText cuts to 64 and marks
    // with dots; a part of 32 bytes gives exactly 64 digits and stays whole.
    return QuoteText(BytesToHex(Data, size));
  }
};

std::optional<TCaughtError> MetaValueFault(const TRecordPart& AValue) {
  TValueCheck check = TBerkeleyDBMetaValue::Check(AValue.Data, AValue.Size);
  if (check.Refused) return Describe(Exception("Meta-Value assign filed: " + AValue.Quote()));
  return std::move(check.Fault);
}

std::optional<TCaughtError> CheckParts(const TRecordPart& AKey, const TRecordPart& AValue) {
  const bool plain = IsPlainKeyData(AKey.Data, AKey.Size);
  if (!plain && !IsVersionedKeyData(AKey.Data, AKey.Size)) {
    // A key of 9 bytes ends here, and its value is not looked at.
    return Describe(Exception("Versioned meta-key assign filed: " + AKey.Quote()));
  }
  if (!IsMetaKeyData(AKey.Data, AKey.Size)) {
    return TBerkeleyDBValue::Check(AValue.Data, AValue.Size).Fault;
  }
  if (plain) return MetaValueFault(AValue);
  return TBerkeleyDBVersionedMetaValue::Check(AValue.Data, AValue.Size).Fault;
}

}  // namespace

std::string QuoteText(std::string_view AText) {
  if (AText.size() <= kQuotedLength) return std::string(AText);
  return std::string(AText.substr(0, kQuotedLength)) + "...";
}

std::optional<TCaughtError> CheckRecordData(const uint8_t* AKey, int32_t AKeySize,
                                            const uint8_t* AValue, int32_t AValueSize) {
  return CheckParts({AKey, AKeySize, nullptr}, {AValue, AValueSize, nullptr});
}

std::optional<TCaughtError> CheckRecordData(const uint8_t* AKey, int32_t AKeySize,
                                            const uint8_t* AValue, int32_t AValueSize,
                                            std::string_view AKeyText,
                                            std::string_view AValueText) {
  // The pointers refer to this function's own parameters, which live until CheckParts has
  // returned.
  return CheckParts({AKey, AKeySize, &AKeyText}, {AValue, AValueSize, &AValueText});
}
