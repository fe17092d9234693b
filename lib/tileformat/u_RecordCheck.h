// The record check of the dump cleaner on the raw bytes of one key/value record, for
// every reader of tile databases: the key (8 bytes plain, any other size a versioned key
// that must be 10 bytes), then the value reader that the key's kind selects: the meta
// value under the plain meta key, the versioned meta value under a versioned meta key,
// the tile value under any other key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// How many characters of a text a message quotes.
inline constexpr size_t kQuotedLength = 64;

// Returns the text for a message: its first kQuotedLength characters, then "..." when
// it is longer.
std::string QuoteText(std::string_view AText);

// Raises on a bad record:
//   Exception "Versioned meta-key assign filed: <key>" (a key neither 8 nor 10 bytes),
//   Exception "Meta-Value assign filed: <value>" (a meta value with a wrong magic),
//   EBerkeleyDBBadValue for a malformed value, EZDecompressionError for an envelope
//   whose stream does not inflate.
// The key and value are quoted in lowercase hexadecimal, as db5.3_dump writes them, and
// cut as QuoteText cuts a text.
void CheckRecordData(const uint8_t* AKey, int32_t AKeySize, const uint8_t* AValue,
                     int32_t AValueSize);

// The same check, quoting AKeyText and AValueText (cut by QuoteText) in the messages.
void CheckRecordData(const uint8_t* AKey, int32_t AKeySize, const uint8_t* AValue,
                     int32_t AValueSize, std::string_view AKeyText, std::string_view AValueText);
