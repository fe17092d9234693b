// Helpers of the quillscrub tests: record bytes and their damage ("flip byte", "set
// field", "fix checksum"), dump texts, a check's fault or outcome as "[kind] message", and
// runs of the real quillscrub program, through a shell, in a temporary folder.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CRC32.h"
#include "ProcessRunner.h"
#include "TempDir.h"
#include "u_BerkeleyDBKey.h"
#include "u_BerkeleyDBValue.h"
#include "u_BerkeleyDBValueZlib.h"
#include "u_ByteOrder.h"
#include "u_Exceptions.h"
#include "u_HexText.h"

using TBytes = std::vector<uint8_t>;

inline TBytes FromHex(std::string_view AText) {
  TByteBuffer buffer;
  if (!HexToBuffer(AText, buffer)) std::abort();
  return TBytes(buffer.Data.get(), buffer.Data.get() + buffer.Size);
}

inline std::string Hex(const TBytes& ABytes) { return BytesToHex(ABytes.data(), ABytes.size()); }

inline void FlipByte(TBytes& ABytes, size_t AOffset) { ABytes.at(AOffset) ^= 0xFF; }

template <typename T>
void SetField(TBytes& ABytes, size_t AOffset, T AValue) {
  if (AOffset + sizeof AValue > ABytes.size()) std::abort();
  WriteLittleEndian(ABytes.data() + AOffset, AValue);
}

// Stores the checksum of the bytes (with the checksum field taken as zero) at offset 4.
inline void FixChecksum(TBytes& ABytes) {
  SetField(ABytes, 4, CalcCRC32ZeroedField(ABytes.data(), ABytes.size(), 4));
}

inline TBytes Concat(TBytes AFirst, const TBytes& ASecond) {
  AFirst.insert(AFirst.end(), ASecond.begin(), ASecond.end());
  return AFirst;
}

// A well-formed tile value with a body of ABodySize bytes.
inline TBytes TileValue(size_t ABodySize = 16, std::u16string_view AText1 = u"png",
                        std::u16string_view AText2 = u"") {
  TBytes body(ABodySize);
  for (size_t i = 0; i < ABodySize; ++i) body[i] = static_cast<uint8_t>(i * 7 + 1);
  return MakeTileValue(static_cast<int32_t>(ABodySize), 45000.5, AText1, AText2, body.data(),
                       body.size());
}

inline TBytes PlainKey(TPoint APoint) {
  const auto code = EncodePoint(APoint);
  return TBytes(code.begin(), code.end());
}

inline TBytes VersionedKey(TPoint APoint, uint16_t AVersion) {
  const TBerkeleyDBVersionedKey key(APoint, AVersion);
  return TBytes(key.GetData(), key.GetData() + key.GetSize());
}

inline TBytes MetaKey() { return PlainKey({MetaKeyX, MetaKeyY}); }

inline TBytes ElementBytes(const TVersionedMetaValueElement& AElement) {
  const TBerkeleyDBVersionedMetaValueElement element(AElement);
  return TBytes(element.GetData(), element.GetData() + element.GetSize());
}

// A plain versioned meta value: magic, checksum, ACount, then the element bytes.
inline TBytes PlainVersioned(uint16_t ACount, const TBytes& AElements = {}) {
  TBytes value = FromHex("4d564901000000000000");
  SetField(value, 8, ACount);
  value = Concat(value, AElements);
  FixChecksum(value);
  return value;
}

inline TBytes Envelope(const TBytes& APlain) {
  const TZBuffer envelope = CompressWithHeader(APlain.data(), static_cast<int32_t>(APlain.size()));
  return TBytes(envelope.Data.get(), envelope.Data.get() + envelope.Size);
}

// An envelope whose stream was deflated with a preset dictionary.
inline TBytes DictionaryEnvelope() {
  const std::string dictionary = "tile tile tile";
  const std::string text = "tile tile tile tile";
  z_stream stream{};
  deflateInit(&stream, Z_DEFAULT_COMPRESSION);
  deflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(dictionary.data()),
                       static_cast<uInt>(dictionary.size()));
  TBytes envelope = FromHex("5a56414c13000000");
  envelope.resize(8 + 256);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = envelope.data() + 8;
  stream.avail_out = 256;
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) std::abort();
  envelope.resize(8 + stream.total_out);
  deflateEnd(&stream);
  return envelope;
}

// Returns "" for no fault, else "[kind] message".
inline std::string FaultText(const std::optional<TCaughtError>& AFault) {
  return AFault ? "[" + AFault->Kind + "] " + AFault->Message : "";
}

// Returns "" when AAction raises nothing, else "[kind] message" of what it raised.
template <typename F>
std::string Outcome(F&& AAction) {
  try {
    AAction();
    return "";
  } catch (...) {
    return FaultText(DescribeCurrentException());
  }
}

inline const char* kDumpHeader =
    "VERSION=3\nformat=bytevalue\ntype=btree\ndb_pagesize=1024\nHEADER=END\n";

// The header quillscrub writes, then the lines, then "DATA=END".
inline std::string Dump(std::initializer_list<std::string_view> ALines) {
  std::string text = kDumpHeader;
  for (const auto line : ALines) text.append(line).append("\n");
  return text + "DATA=END\n";
}

// The same with each data line given with one leading blank, as dumps write them.
inline std::string RecordsDump(const std::vector<std::string>& ADataLines) {
  std::string text = kDumpHeader;
  for (const auto& line : ADataLines) text.append(" ").append(line).append("\n");
  return text + "DATA=END\n";
}

// Runs the shell command in ADir with AInput on standard input.
inline TProcessResult RunShell(const TempDir& ADir, const std::string& ACommand,
                               const std::string& AInput = "") {
  TProcessSetup setup;
  setup.WorkDir = ADir.Path().string();
  setup.Input = AInput;
  return RunProcess({"sh", "-c", ACommand}, setup);
}

inline std::string ScrubPath() { return ShellQuote(BuiltProgram("quillscrub")); }
inline std::string MakeTileDumpPath() { return ShellQuote(BuiltProgram("make_tile_dump")); }

// Runs quillscrub with the arguments (already quoted as needed) in ADir.
inline TProcessResult RunScrub(const TempDir& ADir, const std::string& AArgs,
                               const std::string& AInput = "") {
  return RunShell(ADir, ScrubPath() + " " + AArgs, AInput);
}
