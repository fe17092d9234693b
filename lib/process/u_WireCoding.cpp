/*
 * Appends integers and length-prefixed strings to one byte string and reads them back in the same
 * order; "abc" takes 8 + 3 = 11 bytes.
 */
#include "u_WireCoding.h"

#include <cstring>

#include "u_Exceptions.h"

TWireWriter& TWireWriter::Int(int64_t AValue) {
  FBytes.append(reinterpret_cast<const char*>(&AValue), sizeof AValue);
  return *this;
}

TWireWriter& TWireWriter::Text(std::string_view AValue) {
  Int(static_cast<int64_t>(AValue.size()));
  FBytes.append(AValue);
  return *this;
}

int64_t TWireReader::Int() {
  int64_t value = 0;
  if (FBytes.size() - FAt < sizeof value) throw EStreamError("Bad worker message");
  std::memcpy(&value, FBytes.data() + FAt, sizeof value);
  FAt += sizeof value;
  return value;
}

std::string TWireReader::Text() {
  const int64_t size = Int();
  // The size is compared with what is left, not added to FAt, so a huge value cannot overflow past
  // the check.
  if (size < 0 || static_cast<uint64_t>(size) > FBytes.size() - FAt)
    throw EStreamError("Bad worker message");
  std::string text(FBytes.substr(FAt, static_cast<size_t>(size)));
  FAt += static_cast<size_t>(size);
  return text;
}
