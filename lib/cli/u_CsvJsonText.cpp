/*
 * Makes single csv fields and json strings, leaving separators and line ends between fields to the
 * caller. CsvField copies a field unchanged unless NeedsCsvQuotes finds a character that would
 * break the row.
 */
#include "u_CsvJsonText.h"

#include <algorithm>
#include <cstdio>

#include "u_StrUtils.h"

// One pass over the text (find_first_of searches the set once per character).
bool NeedsCsvQuotes(std::string_view AText) {
  return std::any_of(AText.begin(), AText.end(),
                     [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
}

std::string CsvField(std::string_view AText) {
  if (!NeedsCsvQuotes(AText)) return std::string(AText);
  std::string out = "\"";
  for (const char c : AText) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string JsonString(std::string_view AText) {
  // Converted before escaping, so the loop sees UTF-8 bytes.
  const std::string text = AnsiToUtf8(AText);
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // Without the cast, bytes from 0x80 up would be negative where char is signed and be
        // escaped as control characters.
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}
