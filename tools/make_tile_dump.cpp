// make_tile_dump: writes a valid hex dump of a tile database to standard output, for
// tests, benchmarks and demos: make_tile_dump --records 500 | db5.3_load tiles.sdb
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "u_BerkeleyDBKey.h"
#include "u_BerkeleyDBValue.h"
#include "u_Exceptions.h"
#include "u_HexText.h"
#include "u_InOut.h"
#include "u_ProgramShell.h"
#include "u_TileDamage.h"

namespace {

constexpr const char* kDescription =
    "Writes a valid Berkeley DB hex dump (db5.3_load's input) of tile records to standard\n"
    "output: the header, then one record per tile, then DATA=END. Tile N sits at the point\n"
    "whose interleaved code is N (plus --first-tile), so the tile keys come out in ascending\n"
    "order; every value has a correct checksum unless --bad-checksums or --damage names it.\n"
    "The bodies are random bytes, or with --bodies the bytes of the files that a list names.";

// Keeps the size of a random body within the int32_t that WriteDump casts it to.
constexpr long long kMaxBody = 1 << 30;

struct TOptions {
  long long Records = 100;
  long long MinBody = 100;
  // Negative means not given; main then takes MinBody. ParseNumber refuses negative numbers, so
  // the command line cannot set this mark itself.
  long long MaxBody = -1;
  long long Seed = 1;
  long long FirstTile = 0;
  bool Meta = false;
  bool Versioned = false;
  std::string BodyList;                     // the list of body files; empty: random bodies
  std::map<long long, TTileDamage> Damage;  // by tile number, from 1
};

using TBody = std::vector<uint8_t>;

// Returns the bytes of every file that the list AListFile names, one path a line.
std::vector<TBody> ReadBodies(const std::string& AListFile) {
  std::ifstream list(AListFile);
  if (!list) throw EInOutError("cannot read the body list " + AListFile);
  std::vector<TBody> bodies;
  for (std::string path; std::getline(list, path);) {
    // Empty lines take no place in the list, so they do not shift which tile gets which body.
    if (path.empty()) continue;
    std::ifstream file(path, std::ios::binary);
    if (!file) throw EInOutError("cannot read the body file " + path);
    bodies.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  // An empty result must not leave here: WriteDump reads an empty vector as a request for random
  // bodies.
  if (bodies.empty()) throw EInOutError("the body list names no file: " + AListFile);
  return bodies;
}

// Accepts a whole, non-negative decimal number. The end check refuses trailing text such as "12x",
// and from_chars reports overflow through ec. AValue may already have changed when this returns
// false: "12x" leaves 12 in it.
bool ParseNumber(std::string_view AText, long long& AValue) {
  const auto [end, ec] = std::from_chars(AText.data(), AText.data() + AText.size(), AValue);
  return ec == std::errc() && end == AText.data() + AText.size() && AValue >= 0;
}

// The returned option keeps a reference to ATarget and the pointer AName, so both must outlive it.
// Its handler answers with an empty string for success and with the message otherwise.
TOptionSpec NumberOption(const char* AName, const char* AHelp, long long& ATarget) {
  return ValueOption(AName, "N", AHelp, [AName, &ATarget](const std::string& AValue) {
    return ParseNumber(AValue, ATarget) ? std::string()
                                        : std::string(AName) + " needs a number: " + AValue;
  });
}

// Reads "N,M,..." as "N:checksum,M:checksum,...".
std::string ParseBadChecksums(const std::string& AValue,
                              std::map<long long, TTileDamage>& ADamage) {
  std::string list;
  // With "1,3" the first pass takes "1" and moves to 2, the second finds no comma, takes "3" and
  // moves to 4, past the end. The <= gives the empty item after a trailing comma a pass too, so
  // "1," hands ":checksum" to the parser instead of dropping it.
  for (size_t at = 0; at <= AValue.size();) {
    const size_t comma = std::min(AValue.find(',', at), AValue.size());
    list += (list.empty() ? "" : ",") + AValue.substr(at, comma - at) + ":checksum";
    at = comma + 1;
  }
  // The message quotes the text as the user typed it, not the rewritten list.
  return ParseTileDamage(list, ADamage).empty() ? std::string() : "bad tile list: " + AValue;
}

// The handlers write straight into AOptions, which must therefore outlive the table.
// --bad-checksums and --damage fill the same map.
std::vector<TOptionSpec> OptionTable(TOptions& AOptions) {
  return {
      NumberOption("--records", "number of tile records (default 100)", AOptions.Records),
      NumberOption("--min-body", "smallest tile body in bytes (default 100)", AOptions.MinBody),
      NumberOption("--max-body", "largest tile body in bytes (default: the smallest)",
                   AOptions.MaxBody),
      NumberOption("--seed", "seed of the random bodies and sizes (default 1)", AOptions.Seed),
      NumberOption("--first-tile", "the interleaved code of the first tile's point (default 0)",
                   AOptions.FirstTile),
      FlagOption("--meta", "add the plain meta record (key ffffffffffffffff, meta number 0)",
                 AOptions.Meta),
      FlagOption("--versioned",
                 "write 10-byte versioned tile keys (version 1) and add a versioned\n"
                 "meta record (point 0,0, version ffff) whose value is enveloped",
                 AOptions.Versioned),
      TextOption("--bodies", "FILE",
                 "take the bodies from the files that FILE lists, one path a line: tile N\n"
                 "gets line N's, from the first line again past the last",
                 AOptions.BodyList),
      ValueOption("--bad-checksums", "N,M,...", "break the checksum of tiles N, M, ... (from 1)",
                  [&AOptions](const std::string& AValue) {
                    return ParseBadChecksums(AValue, AOptions.Damage);
                  }),
      ValueOption("--damage", "N:KIND,...",
                  "damage the value of tile N: checksum, magic, size, date, truncated,\n"
                  "odd-length (text), non-hex (text), tilesize-larger (TileSize 10 more\n"
                  "than the body) or tilesize-smaller (1 less)",
                  [&AOptions](const std::string& AValue) {
                    return ParseTileDamage(AValue, AOptions.Damage);
                  })};
}

// Writes a record as two lines, key then value, the layout of a bytevalue dump. It borrows the
// output writer and leaves closing it to the owner.
class TDumpWriter {
 public:
  explicit TDumpWriter(TOutputWriter& AWriter) : FWriter(AWriter) {}
  void WriteRecord(const uint8_t* AKey, size_t AKeySize, const uint8_t* AValue, size_t AValueSize) {
    WriteHexLine(AKey, AKeySize);
    WriteHexLine(AValue, AValueSize);
  }
  // Writes a record whose value line is AValueText.
  void WriteRecord(const std::vector<uint8_t>& AKey, const std::string& AValueText) {
    // Takes the value as text because some kinds of damage, such as an odd number of digits or
    // characters that are not hex, cannot be expressed as bytes.
    WriteHexLine(AKey.data(), AKey.size());
    FWriter.WriteLine(' ' + AValueText);
  }

 private:
  void WriteHexLine(const uint8_t* AData, size_t ASize) {
    // The one buffer is reused for all lines, so its capacity carries over from record to record.
    // The leading space marks a data line in the dump format.
    FLine.clear();
    FLine.push_back(' ');
    AppendHex(AData, ASize, FLine);
    FWriter.WriteLine(FLine);
  }
  TOutputWriter& FWriter;
  std::string FLine;
};

// Returns the key of tile AIndex: the point whose interleaved code is AIndex.
std::vector<uint8_t> TileKey(long long AIndex, bool AVersioned) {
  const auto code = static_cast<uint64_t>(AIndex);
  uint8_t bytes[8];
  // Most significant byte first, so that comparing keys byte by byte follows the tile numbers:
  // code 258 ends in the bytes 01 02.
  for (int b = 0; b < 8; ++b) bytes[b] = static_cast<uint8_t>(code >> (56 - 8 * b));
  if (!AVersioned) return {bytes, bytes + 8};
  // The plain key is the code's bytes as they stand; the versioned one goes through the decoded
  // point, and the key class adds version 1.
  const TBerkeleyDBVersionedKey key(DecodePoint(bytes), 1);
  return {key.GetData(), key.GetData() + key.GetSize()};
}

// Writes two fixed elements, the second with an empty last string, under MetaKeyVersion. That
// version keeps the key apart from a tile at the same point, since tiles are written with version
// 1.
void WriteVersionedMeta(TDumpWriter& AOut) {
  TBerkeleyDBVersionedMetaValue value;
  value.AddElement(std::make_shared<TBerkeleyDBVersionedMetaValueElement>(
      TVersionedMetaValueElement{1, 2, 1234, 45000.25, 7, u"first", u"a"}));
  value.AddElement(std::make_shared<TBerkeleyDBVersionedMetaValueElement>(
      TVersionedMetaValueElement{3, 4, 0, 45001.5, 8, u"second element", u""}));
  const TBerkeleyDBVersionedKey key({0, 0}, MetaKeyVersion);
  AOut.WriteRecord(key.GetData(), static_cast<size_t>(key.GetSize()), value.GetData(),
                   static_cast<size_t>(value.GetSize()));
}

// Makes the random bodies of the tiles.
class TRandomBodies {
 public:
  // The distribution requires MinBody <= MaxBody, so the options must be settled first; main does
  // that before WriteDump. The same seed and size range repeat the same bodies in a given build.
  explicit TRandomBodies(const TOptions& AOptions)
      : FRandom(AOptions.Seed), FSize(AOptions.MinBody, AOptions.MaxBody) {}

  // Returns a reference to the shared buffer, valid until the next call overwrites it.
  const TBody& Next() {
    // The 8 spare bytes let the loop write whole words without a special case for the tail. For a
    // size of 100 the buffer is 108 bytes, 13 words fill 104 of them, and the cut below brings it
    // back to 100. A size of 0 ends as an empty body.
    FBody.resize(static_cast<size_t>(FSize(FRandom)) + 8);
    for (size_t b = 0; b + 8 <= FBody.size(); b += 8) {
      const uint64_t word = FRandom();
      std::memcpy(FBody.data() + b, &word, sizeof word);
    }
    FBody.resize(FBody.size() - 8);
    return FBody;
  }

 private:
  std::mt19937_64 FRandom;
  std::uniform_int_distribution<long long> FSize;
  TBody FBody;
};

void WriteDump(const TOptions& AOptions, const std::vector<TBody>& ABodies,
               TOutputWriter& AWriter) {
  // SupportTest counts on exactly five header lines when it works out which line holds a tile's
  // value.
  for (const char* line :
       {"VERSION=3", "format=bytevalue", "type=btree", "db_pagesize=1024", "HEADER=END"}) {
    AWriter.WriteLine(line);
  }
  TDumpWriter out(AWriter);
  TRandomBodies random(AOptions);
  for (long long i = 0; i < AOptions.Records; ++i) {
    // Listed bodies are used in turn: with three of them, the fourth tile (i = 3) gets the first
    // again.
    const TBody& body =
        ABodies.empty() ? random.Next() : ABodies[static_cast<size_t>(i) % ABodies.size()];
    const auto key = TileKey(AOptions.FirstTile + i, AOptions.Versioned);
    // The date goes up by 1 per tile, so tiles that share a body still differ in their values.
    const auto value =
        MakeTileValue(static_cast<int32_t>(body.size()), 45000.5 + static_cast<double>(i),
                      u"image/png", u"", body.data(), body.size());
    // The loop counts from 0 but damage is keyed from 1, hence i + 1. A number beyond the last
    // tile matches nothing.
    if (const auto damage = AOptions.Damage.find(i + 1); damage != AOptions.Damage.end()) {
      out.WriteRecord(key, DamagedValueText(value, damage->second));
    } else {
      out.WriteRecord(key.data(), key.size(), value.data(), value.size());
    }
  }
  if (AOptions.Versioned) WriteVersionedMeta(out);
  if (AOptions.Meta) {
    const auto key = EncodePoint({MetaKeyX, MetaKeyY});
    const TBerkeleyDBMetaValue value(0);
    out.WriteRecord(key.data(), key.size(), value.GetData(), static_cast<size_t>(value.GetSize()));
  }
  AWriter.WriteLine("DATA=END");
}

}  // namespace

int main(int argc, char** argv) {
  TOptions options;
  const TOptionReader reader("make_tile_dump", kDescription, OptionTable(options));
  return RunMain(reader, argc, argv, [&options] {
    // Done after the options are read, since --min-body may change: --min-body 500 alone gives
    // bodies of exactly 500 bytes.
    if (options.MaxBody < 0) options.MaxBody = options.MinBody;
    // Bounds MinBody as well, since it may not exceed MaxBody.
    if (options.MaxBody < options.MinBody || options.MaxBody > kMaxBody) {
      std::cerr << "make_tile_dump: --max-body must lie between --min-body and 1 GiB\n";
      return kExitUsage;
    }
    // Bodies are loaded before the first line is written, so an unreadable list or file ends the
    // run without a partial dump.
    const std::vector<TBody> bodies =
        options.BodyList.empty() ? std::vector<TBody>() : ReadBodies(options.BodyList);
    TOutputWriter writer;
    WriteDump(options, bodies, writer);
    writer.Close();
    return kExitOk;
  });
}
