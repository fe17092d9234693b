#include "u_BerkeleyDBTools.h"

#include <cstddef>
#include <string_view>

#include "u_Exceptions.h"
#include "u_FileSystem.h"
#include "u_StrUtils.h"
#include "u_Tools.h"

namespace {

// The line its failure names, a fixed part of the message.
constexpr int kUnknownExtensionLine = 57;

bool IsDigit(char C) { return C >= '0' && C <= '9'; }
bool IsWordChar(char C) {
  return IsDigit(C) || (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || C == '_';
}
bool IsSeparator(char C) { return C == '\\' || C == '/'; }

// The groups of the tile layout "z<N>/<n>/<n>/<X>.<Y>.<ext>" at the end of a path.
struct TTileTail {
  size_t Start = 0;  // position of the letter z
  std::string_view Zoom, FileX, FileY, Ext;
};

// Returns the start of the run of characters accepted by AAccept that ends at AEnd.
template <typename TAccept>
size_t RunStart(std::string_view AText, size_t AEnd, TAccept AAccept) {
  size_t i = AEnd;
  while (i > 0 && AAccept(AText[i - 1])) --i;
  return i;
}

// Reads, backwards from AEnd, a non-empty run of characters accepted by AAccept that is
// preceded by a character accepted by ABefore; moves AEnd to that character.
template <typename TAccept, typename TBefore>
bool TakeRun(std::string_view AText, size_t& AEnd, std::string_view& ARun, TAccept AAccept,
             TBefore ABefore) {
  const size_t start = RunStart(AText, AEnd, AAccept);
  if (start == AEnd || start == 0 || !ABefore(AText[start - 1])) return false;
  ARun = AText.substr(start, AEnd - start);
  AEnd = start - 1;
  return true;
}

// Matches the tile layout anchored at the end of AText. Every part of the layout is a
// maximal run bounded by a character outside its class, so reading it backwards finds the
// one position where a leftmost search would match.
bool MatchTileTail(std::string_view AText, TTileTail& ATail) {
  const auto isDot = [](char C) { return C == '.'; };
  const auto isZ = [](char C) { return C == 'z'; };
  std::string_view folder;
  size_t end = AText.size();
  if (!TakeRun(AText, end, ATail.Ext, IsWordChar, isDot)) return false;
  if (!TakeRun(AText, end, ATail.FileY, IsDigit, isDot)) return false;
  if (!TakeRun(AText, end, ATail.FileX, IsDigit, IsSeparator)) return false;
  if (!TakeRun(AText, end, folder, IsDigit, IsSeparator)) return false;
  if (!TakeRun(AText, end, folder, IsDigit, IsSeparator)) return false;
  if (!TakeRun(AText, end, ATail.Zoom, IsDigit, isZ)) return false;
  ATail.Start = end;
  return true;
}

// Reads the decimal digits as a signed 32-bit number; returns false past its range.
bool DigitsToInt32(std::string_view ADigits, int32_t& AValue) {
  int64_t value = 0;
  for (const char c : ADigits) {
    value = value * 10 + (c - '0');
    if (value > INT32_MAX) return false;
  }
  AValue = static_cast<int32_t>(value);
  return true;
}

TBerkeleyDBFileType FileTypeByExt(std::string_view AExt) {
  if (AExt == "sdb") return ftSDB;
  if (AExt == "sdbv") return ftSDBv;
  if (AExt == "tne") return ftTNE;
  if (AExt == "tnev") return ftTNEv;
  return ftUnk;
}

}  // namespace

bool TBerkeleyDBFileNameParser::DoParse(const std::string& AFileName) {
  AssignLowerCase(FFileName, AFileName);
  TTileTail tail;
  int32_t x = 0, y = 0, folder = 0;
  if (!MatchTileTail(FFileName, tail) || !DigitsToInt32(tail.FileX, x) ||
      !DigitsToInt32(tail.FileY, y) || !DigitsToInt32(tail.Zoom, folder)) {
    return false;
  }
  const std::string_view matched = std::string_view(FFileName).substr(tail.Start);
  FCachePath.assign(FFileName);
  FCachePath.erase(FCachePath.find(matched), matched.size());
  FFileX = x;
  FFileY = y;
  FZoom = static_cast<uint8_t>(folder - 1);
  FFileType = FileTypeByExt(tail.Ext);
  if (FFileType == ftUnk) {
    Assert(false, "Unknown file extension: " + std::string(tail.Ext), "u_BerkeleyDBTools",
           kUnknownExtensionLine);
  }
  return true;
}

std::string CacheRootOfTileFile(const std::string& AFileName) {
  TBerkeleyDBFileNameParser parser;
  if (!HasBerkeleyDBFileExt(AFileName) || !parser.DoParse(AFileName)) return std::string();
  // The tail after the root is ASCII, so it is as long in the path's own letter case.
  return AFileName.substr(0,
                          AFileName.size() - (parser.FFileName.size() - parser.FCachePath.size()));
}

std::string CacheRootAboveFolder(const std::string& AFolder) {
  // A tile file's name one, two or three levels below the folder has the layout exactly
  // when the folder ends in z<N>/<n>/<n>/, z<N>/<n>/ or z<N>/; the parser then gives the root.
  for (const char* tail : {"0.0.sdb", "0/0.0.sdb", "0/0/0.0.sdb"}) {
    if (std::string root = CacheRootOfTileFile(AFolder + tail); !root.empty()) return root;
  }
  return std::string();
}

TBerkeleyDBFileType FileTypeOfName(const std::string& AFileName) {
  const std::string ext = LowerCaseAscii(ExtractFileExt(AFileName));
  return ext.empty() ? ftUnk : FileTypeByExt(std::string_view(ext).substr(1));
}

bool HasBerkeleyDBFileExt(const std::string& AFileName) {
  const std::string ext = LowerCaseAscii(ExtractFileExt(AFileName));
  if (ext.empty()) return false;
  for (const char* known : kBerkeleyDBFileExtensions) {
    if (ext == known) return true;
  }
  return false;
}

bool IsBerkeleyDBFile(const std::string& AFileName) {
  return HasBerkeleyDBFileExt(AFileName) && FileExists(AFileName);
}
