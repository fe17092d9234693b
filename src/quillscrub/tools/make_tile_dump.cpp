// make_tile_dump: writes a valid hex dump of a tile database to standard output, for
// tests, benchmarks and demos: make_tile_dump --records 500 | db5.3_load tiles.sdb
#include <charconv>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "u_BerkeleyDBKey.h"
#include "u_BerkeleyDBValue.h"
#include "u_HexText.h"
#include "u_InOut.h"

namespace {

constexpr const char* kUsage =
    "Usage: make_tile_dump [options] > dump.txt\n"
    "Writes a valid Berkeley DB hex dump (db5.3_load's input) of tile records to standard\n"
    "output: the header, then one record per tile, then DATA=END.\n"
    "\n"
    "  --records N     number of tile records (default 100)\n"
    "  --min-body B    smallest tile body in bytes (default 100)\n"
    "  --max-body B    largest tile body in bytes (default: the smallest)\n"
    "  --seed S        seed of the random bodies and sizes (default 1)\n"
    "  --meta          add the plain meta record (key ffffffffffffffff, meta number 0)\n"
    "  --versioned     write 10-byte versioned tile keys (version 1) and add a versioned\n"
    "                  meta record (point 0,0, version ffff) whose value is enveloped\n"
    "  -h, --help      print this help and exit\n"
    "\n"
    "Tile N sits at the point whose interleaved code is N, so the tile keys come out in\n"
    "ascending order; every value has a correct checksum.\n";

struct TOptions {
  long long Records = 100;
  long long MinBody = 100;
  // Below 0 means not given; ParseOptions then takes MinBody.
  long long MaxBody = -1;
  unsigned long long Seed = 1;
  bool Meta = false;
  bool Versioned = false;
};

// Accepts a whole, non-negative number: "12x" stops before its end, "-5" parses but is refused,
// and a number too large for long long gives an error code. AValue may already be overwritten when
// false is returned.
bool ParseNumber(std::string_view AText, long long& AValue) {
  const auto [end, ec] = std::from_chars(AText.data(), AText.data() + AText.size(), AValue);
  return ec == std::errc() && end == AText.data() + AText.size() && AValue >= 0;
}

// Returns -1 to go on, else the exit status.
int ParseOptions(int argc, char** argv, TOptions& AOptions) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--meta") {
      AOptions.Meta = true;
      continue;
    }
    if (arg == "--versioned") {
      AOptions.Versioned = true;
      continue;
    }
    // Picks the field that the next argument fills; nullptr stands for a name that is not known.
    long long* target = arg == "--records"    ? &AOptions.Records
                        : arg == "--min-body" ? &AOptions.MinBody
                        : arg == "--max-body" ? &AOptions.MaxBody
                                              : nullptr;
    // Seed is unsigned and the other numbers are signed, so it is parsed into this local and
    // copied over afterwards. The address of the local also tells the code below that the option
    // was --seed.
    long long seed = 0;
    if (arg == "--seed") target = &seed;
    if (!target || i + 1 >= argc || !ParseNumber(argv[i + 1], *target)) {
      std::fprintf(stderr, "make_tile_dump: bad argument: %s\n%s", argv[i], kUsage);
      return 2;
    }
    if (target == &seed) AOptions.Seed = static_cast<unsigned long long>(seed);
    // Steps over the value just read.
    ++i;
  }
  // Done after the loop, so the order of the options does not matter: "--min-body 300" alone gives
  // bodies of exactly 300 bytes.
  if (AOptions.MaxBody < 0) AOptions.MaxBody = AOptions.MinBody;
  // The upper limit also keeps the body size within the int32_t that WriteDump casts it to, and
  // the lower one gives uniform_int_distribution the ordered range it requires.
  if (AOptions.MaxBody < AOptions.MinBody || AOptions.MaxBody > (1 << 30)) {
    std::fputs("make_tile_dump: --max-body must lie between --min-body and 1 GiB\n", stderr);
    return 2;
  }
  return -1;
}

// Writes each record as two lines of hex, the key first and then its value, as the dump format
// pairs them. The line buffer is a member so that its memory is reused from record to record.
class TDumpWriter {
 public:
  explicit TDumpWriter(TOutputWriter& AWriter) : FWriter(AWriter) {}
  void WriteRecord(const uint8_t* AKey, size_t AKeySize, const uint8_t* AValue, size_t AValueSize) {
    WriteHexLine(AKey, AKeySize);
    WriteHexLine(AValue, AValueSize);
  }

 private:
  void WriteHexLine(const uint8_t* AData, size_t ASize) {
    FLine.clear();
    // In a dump, data lines start with a space, which header lines and DATA=END do not have.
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
  // Puts the highest byte first, so that comparing keys byte by byte follows the tile number:
  // index 258 ends in the bytes 01 02 and sorts after 255, which ends in 00 ff.
  for (int b = 0; b < 8; ++b) bytes[b] = static_cast<uint8_t>(code >> (56 - 8 * b));
  if (!AVersioned) return {bytes, bytes + 8};
  const TBerkeleyDBVersionedKey key(DecodePoint(bytes), 1);
  return {key.GetData(), key.GetData() + key.GetSize()};
}

void WriteVersionedMeta(TDumpWriter& AOut) {
  TBerkeleyDBVersionedMetaValue value;
  value.AddElement(std::make_shared<TBerkeleyDBVersionedMetaValueElement>(
      TVersionedMetaValueElement{1, 2, 1234, 45000.25, 7, u"first", u"a"}));
  value.AddElement(std::make_shared<TBerkeleyDBVersionedMetaValueElement>(
      TVersionedMetaValueElement{3, 4, 0, 45001.5, 8, u"second element", u""}));
  // Tile 0 has the point 0,0 as well; the version is what keeps the two keys apart.
  const TBerkeleyDBVersionedKey key({0, 0}, MetaKeyVersion);
  AOut.WriteRecord(key.GetData(), static_cast<size_t>(key.GetSize()), value.GetData(),
                   static_cast<size_t>(value.GetSize()));
}

void WriteDump(const TOptions& AOptions, TOutputWriter& AWriter) {
  // The header has to come first and end with HEADER=END; bytevalue announces that keys and values
  // follow as hex.
  for (const char* line : {"VERSION=3", "format=bytevalue", "type=btree", "db_pagesize=1024", "HEADER=END"}) {
    AWriter.WriteLine(line);
  }
  TDumpWriter out(AWriter);
  // Sizes and bodies both draw from this one generator, so a change in the number or order of
  // draws changes everything after it for the same seed.
  std::mt19937_64 random(AOptions.Seed);
  std::uniform_int_distribution<long long> bodySize(AOptions.MinBody, AOptions.MaxBody);
  std::vector<uint8_t> body;
  for (long long i = 0; i < AOptions.Records; ++i) {
    // Eight spare bytes let the loop write whole words and still cover the tail. A body of 13 is
    // sized to 21, words go to 0 and 8 and fill 16 bytes, and the resize below cuts it back to 13.
    // A body of 0 works the same way and ends empty.
    body.resize(static_cast<size_t>(bodySize(random)) + 8);
    for (size_t b = 0; b + 8 <= body.size(); b += 8) {
      const uint64_t word = random();
      // Copied with memcpy, since a byte buffer must not be written through a uint64_t pointer.
      std::memcpy(body.data() + b, &word, sizeof word);
    }
    body.resize(body.size() - 8);
    const auto key = TileKey(i, AOptions.Versioned);
    // The time value grows by 1 with each tile, so tile 0 has 45000.5 and tile 2 has 45002.5.
    const auto value = MakeTileValue(static_cast<int32_t>(body.size()), 45000.5 + static_cast<double>(i),
                                     u"image/png", u"", body.data(), body.size());
    out.WriteRecord(key.data(), key.size(), value.data(), value.size());
  }
  if (AOptions.Versioned) WriteVersionedMeta(out);
  // Written after the tiles because its key, all ff bytes, sorts behind theirs.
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
  // Both the help (0) and a bad call (2) end the program here; only -1 lets it go on.
  if (const int status = ParseOptions(argc, argv, options); status >= 0) return status;
  try {
    TOutputWriter writer;
    WriteDump(options, writer);
    // Called inside the try, so that an exception raised while closing also ends in exit status 1.
    writer.Close();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_tile_dump: %s\n", e.what());
    return 1;
  }
}
