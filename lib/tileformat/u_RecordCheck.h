// The record check of the dump cleaner on the raw bytes of one key/value record, for
// every reader of tile databases: the key (8 bytes plain, any other size a versioned key
// that must be 10 bytes), then the value reader that the key's kind selects: the meta
// value under the plain meta key, the versioned meta value under a versioned meta key,
// the tile value under any other key. A bad record is an answer, not an exception.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "u_Exceptions.h"

// How many characters of a text a message quotes.
inline constexpr size_t kQuotedLength = 64;

// Returns the text for a message: its first kQuotedLength characters, then "..." when
// it is longer.
std::string QuoteText(std::string_view AText);

// Returns why the record fails, none when it passes:
//   Exception "Versioned meta-key assign filed: <key>" (a key neither 8 nor 10 bytes),
//   Exception "Meta-Value assign filed: <value>" (a meta value with a wrong magic),
//   EBerkeleyDBBadValue for a malformed value, EZDecompressionError for an envelope
//   whose stream does not inflate.
// The key and value are quoted in lowercase hexadecimal, as db5.3_dump writes them, and
// cut as QuoteText cuts a text. Raises only when the check itself fails (an exhausted
// memory, a failure of zlib), which says nothing about the record.
[[nodiscard]] std::optional<TCaughtError> CheckRecordData(const uint8_t* AKey, int32_t AKeySize,
                                                          const uint8_t* AValue,
                                                          int32_t AValueSize);

// The same check, quoting AKeyText and AValueText (cut by QuoteText) in the messages.
[[nodiscard]] std::optional<TCaughtError> CheckRecordData(const uint8_t* AKey, int32_t AKeySize,
                                                          const uint8_t* AValue, int32_t AValueSize,
                                                          std::string_view AKeyText,
                                                          std::string_view AValueText);
