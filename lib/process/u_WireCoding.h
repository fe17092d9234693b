// The payload coding of worker requests and replies: a flat run of fields, each a signed
// 64-bit integer (8 bytes, host order) or a string (its byte count as a 64-bit integer,
// then the bytes). Both ends are processes of one build on one machine, so host order
// is enough; a reader is told how many fields of which kind to expect by the job kind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TWireWriter {
 public:
  TWireWriter& Int(int64_t AValue);
  TWireWriter& Text(std::string_view AValue);
  const std::string& Bytes() const { return FBytes; }

 private:
  std::string FBytes;
};

// Reads the fields of a payload in the order they were written. A read past the end or
// a string longer than what is left raises EStreamError "Bad worker message".
class TWireReader {
 public:
  explicit TWireReader(std::string_view ABytes) : FBytes(ABytes) {}
  int64_t Int();
  std::string Text();

 private:
  std::string_view FBytes;
  size_t FAt = 0;
};
