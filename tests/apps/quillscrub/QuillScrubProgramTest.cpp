// End-to-end tests of the real quillscrub program: its output, its standard-error lines
// (kind and message) and its exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <limits>

#include "u_InOut.h"

#include "ScrubTestSupport.h"
#include "u_ByteOrder.h"
#include "u_Version.h"

namespace {

const std::string kGoodKey = Hex(PlainKey({1, 0}));
const std::string kGoodValue = Hex(TileValue(4));
const std::string kOtherKey = Hex(PlainKey({2, 5}));
const std::string kOtherValue = Hex(TileValue(9, u"jpg", u"x"));
const std::string kEmptyOutput = Dump({});

std::string ErrorLine(const std::string& AKindAndMessage) {
  return "quillscrub: " + AKindAndMessage + "\n";
}
std::string Summary(int ACount) {
  return "quillscrub: Found " + std::to_string(ACount) + " errors due cleaning\n";
}

struct TRecordCase {
  const char* Name;
  std::string Key;
  std::string Value;
  std::string Error;  // kind and message
};

TBytes TileWith(size_t AOffset, const TBytes& ABytes, bool AFixChecksum) {
  TBytes value = TileValue(4);
  std::copy(ABytes.begin(), ABytes.end(), value.begin() + static_cast<ptrdiff_t>(AOffset));
  if (AFixChecksum) FixChecksum(value);
  return value;
}

TBytes WithChecksum(TBytes AValue) {
  FixChecksum(AValue);
  return AValue;
}

std::vector<TRecordCase> RecordCases() {
  const std::string meta = Hex(MetaKey());
  const std::string versionedMeta = Hex(VersionedKey({3, 4}, MetaKeyVersion));
  const std::string versionedTile = Hex(VersionedKey({3, 4}, 7));
  const TBytes element = ElementBytes({1, 2, 3, 4.0, 5, u"ab", u"c"});
  TVersionedMetaValueElement negative{1, 2, -1, 4.0, 5, u"", u""};
  TVersionedMetaValueElement nan{1, 2, 3, std::numeric_limits<double>::quiet_NaN(), 5, u"", u""};
  TBytes badVersionedChecksum = PlainVersioned(1, element);
  SetField<uint32_t>(badVersionedChecksum, 4, 0xDEADBEEF);
  TBytes badVersionedMagic = PlainVersioned(1, element);
  badVersionedMagic[3] = 2;
  TBytes corruptEnvelope = Envelope(PlainVersioned(1, element));
  corruptEnvelope[8] ^= 0xFF;
  TBytes badTileChecksum = TileValue(4);
  const auto stored = ReadLittleEndian<uint32_t>(badTileChecksum.data() + 4);
  FlipByte(badTileChecksum, 30);
  char storedHex[9];
  std::snprintf(storedHex, sizeof storedHex, "%08X", stored);
  const TBytes changedMeta = FromHex("4d49440182e436f800000001");
  char computedMeta[9];
  std::snprintf(computedMeta, sizeof computedMeta, "%08X",
                CalcCRC32(FromHex("4d4944010000000000000001").data(), 12));
  return {
      {"odd value", kGoodKey, "abc", "[Exception] Invalid hex string: abc"},
      {"non-hex value", kGoodKey, "00g1", "[Exception] Can't convert str to binary: 00g1"},
      {"non-hex key", "format=bytevalue", kGoodValue,
       "[Exception] Can't convert str to binary: format=bytevalue"},
      {"non-hex key, odd value", "format=bytevalue",
       "database=", "[Exception] Invalid hex string: database="},
      {"meta value, wrong magic", meta, "4E49440182E436F800000000",
       "[Exception] Meta-Value assign filed: 4E49440182E436F800000000"},
      {"long meta value, wrong magic", meta, std::string(200, 'E'),
       "[Exception] Meta-Value assign filed: " + std::string(64, 'E') + "..."},
      {"long value, odd length", kGoodKey, std::string(101, 'a'),
       "[Exception] Invalid hex string: " + std::string(64, 'a') + "..."},
      {"long value, not hexadecimal", kGoodKey, std::string(64, 'a') + "xa",
       "[Exception] Can't convert str to binary: " + std::string(64, 'a') + "..."},
      {"value of 64 characters, quoted whole", kGoodKey, std::string(63, 'a') + "x",
       "[Exception] Can't convert str to binary: " + std::string(63, 'a') + "x"},
      {"meta value, bad checksum", meta, Hex(changedMeta),
       std::string("[EBerkeleyDBBadValue] Read meta-value error - bad checksumm: 0x") +
           computedMeta},
      {"meta value, bad size", meta, "4d49440182e436f8000000000000",
       "[EBerkeleyDBBadValue] Read meta-value error - bad size: 14"},
      {"tile, bad magic", kGoodKey, "4d4c44035618ae7b00000000000000000000000000000000",
       "[EBerkeleyDBBadValue] Read value error - bad magic: 0x03444C4D"},
      {"tile, bad checksum", kGoodKey, Hex(badTileChecksum),
       std::string("[EBerkeleyDBBadValue] Read value error - bad checksumm: 0x") + storedHex},
      {"tile, bad TileSize", kGoodKey, Hex(TileWith(8, FromHex("ffffffff"), true)),
       "[EBerkeleyDBBadValue] Read value error - bad TileSize: 4294967295"},
      {"tile, bad TileDate", kGoodKey, Hex(TileWith(12, FromHex("000000000000f87f"), true)),
       "[EBerkeleyDBBadValue] Read value error - bad TileDate: NaN"},
      {"tile, too short", kGoodKey, "544c4403",
       "[EBerkeleyDBBadValue] Read value error - too short: 4 bytes"},
      {"tile, text without its zero", versionedTile,
       Hex(WithChecksum(FromHex("544c4403000000000000000000000000000000004100"))),
       "[EBerkeleyDBBadValue] Read value error - TileText1 not terminated"},
      {"tile, second text without its zero", kGoodKey,
       Hex(WithChecksum(FromHex("544c44030000000000000000000000000000000000004100"))),
       "[EBerkeleyDBBadValue] Read value error - TileText2 not terminated"},
      {"versioned meta, bad magic", versionedMeta, Hex(badVersionedMagic),
       "[EBerkeleyDBBadValue] Read versioned meta-value error - bad magic: 0x0249564D"},
      {"envelope without a stream", versionedMeta, "5a56414c0a00000000",
       "[EBerkeleyDBBadValue] Read versioned meta-value error - bad magic: 0x4C41565A"},
      {"versioned meta, bad checksum", versionedMeta, Hex(badVersionedChecksum),
       "[EBerkeleyDBBadValue] Read versioned meta-value error - bad checksumm: 0xDEADBEEF"},
      {"versioned meta, too short", versionedMeta, "4d5649010000",
       "[EBerkeleyDBBadValue] Read versioned meta-value error - too short: 6 bytes"},
      {"versioned meta, count past the end", versionedMeta,
       Hex(Envelope(PlainVersioned(3, element))),
       "[EBerkeleyDBBadValue] Read versioned meta-value error - ElementCount 3 points past the "
       "end"},
      {"element, bad TileSize", versionedMeta,
       Hex(Envelope(PlainVersioned(1, ElementBytes(negative)))),
       "[EBerkeleyDBBadValue] Read meta-value element error - bad TileSize: -1"},
      {"element, bad TileDate", versionedMeta, Hex(PlainVersioned(1, ElementBytes(nan))),
       "[EBerkeleyDBBadValue] Read meta-value element error - bad TileDate: NaN"},
      {"element, too short", versionedMeta,
       Hex(PlainVersioned(1, TBytes(element.begin(), element.begin() + 19))),
       "[EBerkeleyDBBadValue] Read meta-value element error - too short: 19 bytes"},
      {"element, text without its zero", versionedMeta,
       Hex(PlainVersioned(1, TBytes(element.begin(), element.end() - 1))),
       "[EBerkeleyDBBadValue] Read meta-value element error - TileText2 not terminated"},
      {"envelope, corrupt stream", versionedMeta, Hex(corruptEnvelope),
       "[EZDecompressionError] Data error"},
      {"envelope, preset dictionary", versionedMeta, Hex(DictionaryEnvelope()),
       "[EZDecompressionError] Need dictionary"},
  };
}

// Every kind of bad record is dropped with its line; the records around it are kept.
TEST(QuillScrubProgram, DropsEachBadRecordWithItsErrorLine) {
  TempDir dir;
  for (const auto& c : RecordCases()) {
    SCOPED_TRACE(c.Name);
    const auto run = RunScrub(
        dir, "", RecordsDump({kGoodKey, kGoodValue, c.Key, c.Value, kOtherKey, kOtherValue}));
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Err, ErrorLine(c.Error) + Summary(1));
    EXPECT_EQ(run.Out, RecordsDump({kGoodKey, kGoodValue, kOtherKey, kOtherValue}));
  }
}

TEST(QuillScrubProgram, KeepsGoodRecordsOfEveryKind) {
  TempDir dir;
  const std::vector<std::string> records = {
      kGoodKey,
      kGoodValue,
      Hex(VersionedKey({1, 1}, 2)),
      kOtherValue,
      Hex(MetaKey()),
      "4d49440182e436f800000000",
      Hex(VersionedKey({0, 0}, MetaKeyVersion)),
      Hex(Envelope(PlainVersioned(1, ElementBytes({1, 2, 3, 4.0, 5, u"ab", u"c"})))),
      Hex(VersionedKey({0, 1}, MetaKeyVersion)),
      Hex(PlainVersioned(1, ElementBytes({0, 0, 0, 0.0, 0, u"", u""}))),
  };
  const auto run = RunScrub(dir, "", RecordsDump(records));
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Err, "");
  EXPECT_EQ(run.Out, RecordsDump(records));
}

TEST(QuillScrubProgram, ReadsAndWritesTheDumpText) {
  struct TCase {
    const char* Name;
    std::string Input;
    std::string Out;
    std::string Err;
  };
  const std::string upperValue = [] {
    std::string text = kGoodValue;
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  }();
  const TCase cases[] = {
      {"empty input", "", kEmptyOutput, ""},
      {"no header end", "VERSION=3\n " + kGoodKey + "\n " + kGoodValue + "\n", kEmptyOutput, ""},
      {"CR LF and blanks trimmed",
       "VERSION=3\r\nHEADER=END\r\n\t  " + kGoodKey + "   \r\n" + kGoodValue +
           " \x1a\r\nDATA=END\r\n",
       RecordsDump({kGoodKey, kGoodValue}), ""},
      {"input header not interpreted",
       "format=print\ndatabase=x\nHEADER=END\n" + kGoodKey + "\n" + kGoodValue + "\n",
       RecordsDump({kGoodKey, kGoodValue}), ""},
      {"uppercase digits written in lower case", Dump({" 00000000000000AB", " " + upperValue}),
       RecordsDump({"00000000000000ab", kGoodValue}), ""},
      {"two key lines in a row", RecordsDump({kOtherKey, kGoodKey, kGoodValue}),
       RecordsDump({kGoodKey, kGoodValue}),
       ErrorLine("[Exception] Key without a value: " + kOtherKey) + Summary(1)},
      // As after sed 's/$/\r\r/': the run of CRs and the LF are one line end.
      {"CR CR LF",
       "VERSION=3\r\r\nHEADER=END\r\r\n " + kGoodKey + "\r\r\n " + kGoodValue + "\r\r\n " +
           kOtherKey + "\r\r\r\n " + kOtherValue + "\r\r\nDATA=END\r\r\n",
       RecordsDump({kGoodKey, kGoodValue, kOtherKey, kOtherValue}), ""},
      {"a lone CR ends a line",
       "HEADER=END\r " + kGoodKey + "\r " + kGoodValue + "\r" + kOtherKey + "\r\n" + kOtherValue +
           "\n",
       RecordsDump({kGoodKey, kGoodValue, kOtherKey, kOtherValue}), ""},
      {"stray lines skipped", Dump({"stray", " " + kGoodKey, " " + kGoodValue, "x"}),
       RecordsDump({kGoodKey, kGoodValue}), ""},
      {"key on the last line", std::string(kDumpHeader) + " " + kGoodKey + "\n", kEmptyOutput,
       ErrorLine("[Exception] Invalid hex string: ") + Summary(1)},
      {"key before DATA=END, which is of even length", RecordsDump({kGoodKey}), kEmptyOutput,
       ErrorLine("[Exception] Can't convert str to binary: DATA=END") + Summary(1)},
      {"no line feed at the end", std::string(kDumpHeader) + kGoodKey + "\n" + kGoodValue,
       RecordsDump({kGoodKey, kGoodValue}), ""},
      {"two databases",
       RecordsDump({kGoodKey, kGoodValue}) +
           "VERSION=3\nformat=bytevalue\ndatabase=second\ntype=btree\n"
           "db_pagesize=1024\nHEADER=END\n " +
           kOtherKey + "\n " + kOtherValue + "\nDATA=END\n",
       RecordsDump({kGoodKey, kGoodValue, kOtherKey, kOtherValue}),
       ErrorLine("[Exception] Invalid hex string: database=second") +
           ErrorLine("[Exception] Can't convert str to binary: db_pagesize=1024") + Summary(2)},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto run = RunScrub(dir, "", c.Input);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out, c.Out);
    EXPECT_EQ(run.Err, c.Err);
  }
}

// A value line of a key's length is the value when it makes a record that passes, and
// otherwise the next key; the key before it is then dropped and counted.
TEST(QuillScrubProgram, ValueOfAKeysLengthIsKeptOrCounted) {
  const std::string versionedMeta = Hex(VersionedKey({3, 4}, MetaKeyVersion));
  const std::string emptyVersioned = Hex(PlainVersioned(0));
  ASSERT_EQ(emptyVersioned.size(), 20u);
  struct TCase {
    const char* Name;
    std::vector<std::string> Lines;
    std::vector<std::string> Kept;
    std::string Err;
  };
  const TCase cases[] = {
      {"empty versioned meta value",
       {versionedMeta, emptyVersioned, kGoodKey, kGoodValue},
       {versionedMeta, emptyVersioned, kGoodKey, kGoodValue},
       ""},
      {"a value that fails, then a record",
       {versionedMeta, "0000000000000000", kGoodKey, kGoodValue},
       {kGoodKey, kGoodValue},
       ErrorLine("[Exception] Key without a value: " + versionedMeta) +
           ErrorLine("[Exception] Key without a value: 0000000000000000") + Summary(2)},
      {"three keys in a row",
       {kOtherKey, kOtherKey, kGoodKey, kGoodValue},
       {kGoodKey, kGoodValue},
       ErrorLine("[Exception] Key without a value: " + kOtherKey) +
           ErrorLine("[Exception] Key without a value: " + kOtherKey) + Summary(2)},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto run = RunScrub(dir, "", RecordsDump(c.Lines));
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out, RecordsDump(c.Kept));
    EXPECT_EQ(run.Err, c.Err);
  }
}

TEST(QuillScrubProgram, CountsEveryDroppedRecord) {
  TempDir dir;
  const auto run = RunScrub(
      dir, "",
      RecordsDump({kGoodKey, "zz", kGoodKey, "abc", kOtherKey, kOtherValue, kGoodKey, "00"}));
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Err, ErrorLine("[Exception] Can't convert str to binary: zz") +
                         ErrorLine("[Exception] Invalid hex string: abc") +
                         ErrorLine("[EBerkeleyDBBadValue] Read value error - too short: 1 bytes") +
                         Summary(3));
  EXPECT_EQ(run.Out, RecordsDump({kOtherKey, kOtherValue}));
}

TEST(QuillScrubProgram, FileOptions) {
  TempDir dir;
  const std::string dump = RecordsDump({kGoodKey, kGoodValue});
  dir.Write("in.txt", dump);
  dir.Write("-fo", dump);
  dir.Write("--help", dump);
  dir.Write("other.txt", RecordsDump({kOtherKey, kOtherValue}));
  struct TCase {
    const char* Args;
    const char* OutFile;  // where the dump goes; nullptr: standard output
    std::string Expected;
  };
  const TCase cases[] = {
      {"-fi in.txt -fo out1.txt", "out1.txt", dump},
      {"-FI in.txt -Fo out2.txt", "out2.txt", dump},
      {"-fi -fo -fo out3.txt", "out3.txt", dump},  // reads the file named -fo
      {"-fi in.txt -fi other.txt", nullptr, RecordsDump({kOtherKey, kOtherValue})},
      {"-fi --help", nullptr, dump},  // reads the file named --help
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args);
    const auto run = RunScrub(dir, c.Args, "");
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(c.OutFile ? ReadFileText(dir / c.OutFile) : run.Out, c.Expected);
  }
  dir.Write("out1.txt",
            "old and longer than the new content ... ... ... ... ... ... ... ... ... ... ... ...");
  EXPECT_EQ(RunScrub(dir, "-fi in.txt -fo out1.txt").ExitCode, 0);
  EXPECT_EQ(ReadFileText(dir / "out1.txt"), dump);
}

// -fo writes a temporary file beside the output and renames it over the output only
// when the run completed; a failed run leaves the output as it was and no other file.
TEST(QuillScrubProgram, OutputFileIsReplacedOnlyByACompletedRun) {
  TempDir dir;
  const std::string dump = RecordsDump({kGoodKey, kGoodValue});
  dir.Write("in.txt", dump);
  dir.Write("stop.txt",
            RecordsDump({kGoodKey, kGoodValue}) + "\n" + std::string(kFailedRunLine) + "\n");
  dir.Write("out.txt", "old");
  EXPECT_EQ(RunScrub(dir, "-fi stop.txt -fo out.txt").ExitCode, 1);
  EXPECT_EQ(RunScrub(dir, "-fi stop.txt -fo new.txt").ExitCode, 1);
  EXPECT_EQ(RunScrub(dir, "-fi missing.txt -fo new.txt").ExitCode, 1);
  EXPECT_EQ(ReadFileText(dir / "out.txt"), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 3)
      << "a file was left";
  std::filesystem::permissions(dir / "out.txt", std::filesystem::perms(0604));
  EXPECT_EQ(RunScrub(dir, "-fi in.txt -fo out.txt").ExitCode, 0);
  EXPECT_EQ(ReadFileText(dir / "out.txt"), dump);
  EXPECT_EQ(std::filesystem::status(dir / "out.txt").permissions(), std::filesystem::perms(0604));
}

// A folder whose sync fails after the rename (an I/O error injected there) leaves the new
// file in place: the run fails and says so, not that the file is as it was.
TEST(QuillScrubProgram, FailedFolderSyncSaysTheNewFileIsInPlace) {
  if (RunProcess({"sh", "-c", "command -v strace"}).ExitCode != 0) GTEST_SKIP() << "needs strace";
  TempDir dir;
  const std::string dump = RecordsDump({kGoodKey, kGoodValue});
  dir.Write("in.txt", dump);
  dir.Write("out.txt", "old");
  // The first fsync is the temporary file's, the second the folder's. The sanitizer's
  // leak check cannot run under strace.
  const auto run = RunShell(dir,
                            "ASAN_OPTIONS=detect_leaks=0 strace -f -qq -y -a1 -o trace.txt "
                            "-e trace=fsync "
                            "-e inject=fsync:error=EIO:when=2 " +
                                ScrubPath() + " -fi in.txt -fo out.txt");
  EXPECT_NE(ReadFileText(dir / "trace.txt")
                .find("<" + dir.Path().string() + ">) = -1 EIO (Input/output error) (INJECTED)"),
            std::string::npos)
      << ReadFileText(dir / "trace.txt");
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err, ErrorLine("[EInOutError] I/O error 5 syncing the output's folder; the new "
                               "file is in place, complete, but may not survive a power cut"));
  EXPECT_EQ(ReadFileText(dir / "out.txt"), dump);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 3)
      << "a file was left";
}

// The rename would replace a file its user may not write; such a file is refused as
// opening it for writing would be. Root writes every file; the run is made as nobody.
TEST(QuillScrubProgram, ReadOnlyOutputFileIsKept) {
  TempDir dir;
  dir.Write("in.txt", RecordsDump({kGoodKey, kGoodValue}));
  const std::string out = dir.Write("out.txt", "old");
  std::filesystem::permissions(out, std::filesystem::perms(0444));
  if (RunningAsRoot()) {
    ASSERT_EQ(RunShell(dir, "chown -R 65534:65534 . && chmod 0755 .").ExitCode, 0);
  }
  TProcessSetup setup;
  setup.WorkDir = dir.Path().string();
  setup.Unprivileged = true;
  const TProcessResult run =
      RunProcess({BuiltProgram("quillscrub"), "-fi", "in.txt", "-fo", "out.txt"}, setup);
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err, ErrorLine("[EInOutError] File access denied"));
  EXPECT_EQ(ReadFileText(out), "old");
}

// A folder that takes no new file: an existing file there, which may be written, is
// refused for the temporary file that would replace it, and the line says so; a new file
// is refused as making it would be. The run is made as nobody, whom the folder refuses.
TEST(QuillScrubProgram, FolderThatTakesNoNewFileIsNamedForTheTemporaryFile) {
  TempDir dir;
  dir.Write("in.txt", RecordsDump({kGoodKey, kGoodValue}));
  const std::string out = dir.Write("locked/out.txt", "old");
  std::filesystem::permissions(out, std::filesystem::perms(0666));
  if (RunningAsRoot()) {
    ASSERT_EQ(RunShell(dir, "chown -R 65534:65534 . && chmod 0755 .").ExitCode, 0);
  }
  std::filesystem::permissions(dir / "locked", std::filesystem::perms(0555));
  struct TCase {
    const char* Output;
    std::string Err;
  };
  const TCase cases[] = {
      {"locked/out.txt",
       ErrorLine("[EInOutError] cannot make a temporary file beside locked/out.txt: Permission "
                 "denied")},
      {"locked/new.txt", ErrorLine("[EInOutError] File access denied")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Output);
    TProcessSetup setup = InFolder(dir.Path().string());
    setup.Unprivileged = true;
    const TProcessResult run =
        RunProcess({BuiltProgram("quillscrub"), "-fi", "in.txt", "-fo", c.Output}, setup);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, c.Err);
  }
  EXPECT_EQ(ReadFileText(out), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "locked"), {}), 1);
  std::filesystem::permissions(dir / "locked", std::filesystem::perms(0755));
}

// A run ended by a signal while it writes leaves the output as it was. A signal it can
// catch removes the temporary file too; after kill -9 the file is left, with a name
// that says what it is.
TEST(QuillScrubProgram, KilledRunLeavesTheOutputAsItWas) {
  const std::pair<const char*, const char*> cases[] = {
      {"KILL", "137"}, {"TERM", "143"}, {"HUP", "129"}};
  for (const auto& [signal, status] : cases) {
    SCOPED_TRACE(signal);
    TempDir dir;
    dir.Write("part.txt", RecordsDump({kGoodKey, kGoodValue}).substr(0, 100));
    dir.Write("out.txt", "old");
    const auto run = RunShell(
        dir, "mkfifo in; " + ScrubPath() +
                 " -fi in -fo out.txt & pid=$!; exec 3> in; cat part.txt >&3; "
                 "while ! ls out.txt.quillscrub-incomplete-* >/dev/null 2>&1; do sleep 0.05; done; "
                 "kill -" +
                 std::string(signal) + " $pid; wait $pid; echo $?");
    EXPECT_EQ(run.Out, std::string(status) + "\n");
    EXPECT_EQ(ReadFileText(dir / "out.txt"), "old");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
      names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& AName) {
                              return AName.rfind("out.txt.quillscrub-incomplete-", 0) == 0 &&
                                     AName.size() == 36;
                            }),
              std::string(signal) == "KILL" ? 1 : 0);
  }
}

// On standard output, a run that ends by an error ends with an empty line and a line
// that db5.3_load refuses, whatever was written before.
TEST(QuillScrubProgram, FailedRunMarksStandardOutput) {
  TempDir dir;
  dir.Write("in.txt", RecordsDump({kGoodKey, kGoodValue}));
  dir.Write("stop.txt",
            RecordsDump({kGoodKey, kGoodValue}) + "\n" + std::string(kFailedRunLine) + "\n");
  const std::string mark = "\n" + std::string(kFailedRunLine) + "\n";
  const std::string records = std::string(kDumpHeader) + " " + kGoodKey + "\n " + kGoodValue + "\n";
  const std::string stopped =
      ErrorLine("[Exception] The input is the incomplete output of a failed run");
  struct TCase {
    std::string Command;
    std::string Out;
    std::string Err;
  };
  const TCase cases[] = {
      {ScrubPath() + " < .", kDumpHeader + mark, ErrorLine("[EInOutError] I/O error 21")},
      {ScrubPath() + " -fi missing.txt", mark, ErrorLine("[EInOutError] File not found")},
      {ScrubPath() + " -fi stop.txt", records + mark, stopped},
      // A pipe named by -fo is written directly and marked the same way.
      {"mkfifo pipe; cat pipe > piped.txt & " + ScrubPath() +
           " -fi stop.txt -fo pipe; s=$?; wait; cat piped.txt; exit $s",
       records + mark, stopped},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Command);
    const auto run = RunShell(dir, c.Command);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, c.Out);
    EXPECT_EQ(run.Err, c.Err);
  }
}

// The input and the output are never the same file, by whichever name: the run is
// refused and the file kept.
TEST(QuillScrubProgram, RefusesToWriteOverItsInput) {
  TempDir dir;
  const std::string dump = RecordsDump({kGoodKey, kGoodValue});
  dir.Write("x.txt", dump);
  std::filesystem::create_symlink("x.txt", dir / "link.txt");
  std::filesystem::create_hard_link(dir / "x.txt", dir / "hard.txt");
  for (const std::string command :
       {"-fi x.txt -fo x.txt", "-fi x.txt -fo ./x.txt", "-fi link.txt -fo x.txt",
        "-fi x.txt -fo link.txt", "-fi x.txt -fo hard.txt", "-fo x.txt < x.txt",
        "-fi x.txt >> x.txt"}) {
    SCOPED_TRACE(command);
    const auto run = RunScrub(dir, command);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, ErrorLine("[Exception] Input and output are the same file"));
    EXPECT_EQ(ReadFileText(dir / "x.txt"), command.find(">>") == std::string::npos
                                               ? dump
                                               : dump + "\n" + std::string(kFailedRunLine) + "\n");
    dir.Write("x.txt", dump);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 3);
}

// A line over the limit is skipped as it streams by: a record's line is a dropped
// record, a header line ends the run; memory stays far below the line's length.
TEST(QuillScrubProgram, LinesOverTheLimitAreSkippedInBoundedMemory) {
  TempDir dir;
  const std::string over =
      "head -c " + std::to_string(kMaxLineLength + 1) + " /dev/zero | tr '\\0' a";
  const std::string longError =
      ErrorLine("[Exception] Line too long (over " + std::to_string(kMaxLineLength) +
                " characters): " + std::string(64, 'a') + "...");
  dir.Write("head.txt", std::string(kDumpHeader) + " " + kGoodKey + "\n ");
  dir.Write("tail.txt", "\n " + kOtherKey + "\n " + kOtherValue + "\n");
  struct TCase {
    const char* Name;
    std::string Command;
    int Status;
    std::string Out;
    std::string Err;
  };
  const TCase cases[] = {
      {"value line", "{ cat head.txt; " + over + "; cat tail.txt; } | " + ScrubPath(), 0,
       RecordsDump({kOtherKey, kOtherValue}), longError + Summary(1)},
      {"line in the key's place",
       "{ printf 'HEADER=END\\n'; " + over + "; cat tail.txt; } | " + ScrubPath(), 0,
       RecordsDump({kOtherKey, kOtherValue}), longError + Summary(1)},
      {"header line", "{ " + over + "; cat tail.txt; } | " + ScrubPath(), 1,
       kDumpHeader + ("\n" + std::string(kFailedRunLine) + "\n"), longError},
      {"endless input", ScrubPath() + " -fi /dev/zero", 1,
       kDumpHeader + ("\n" + std::string(kFailedRunLine) + "\n"),
       ErrorLine("[Exception] Line too long (over " + std::to_string(kMaxLineLength) +
                 " characters): ...")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto run = RunShell(dir, c.Command);
    EXPECT_EQ(run.ExitCode, c.Status);
    EXPECT_EQ(run.Out, c.Out);
    EXPECT_EQ(run.Err, c.Err);
  }
  // 1 GB of zero bytes without a line end, after a key; the reader's buffer stops
  // growing at the limit.
  const auto run = RunShell(
      dir, "{ cat head.txt; head -c 1000000000 /dev/zero; } | /usr/bin/time -f %M -o rss.txt " +
               ScrubPath() + " > /dev/null; cat rss.txt");
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_LT(std::stol(run.Out), 400 * 1024) << "peak memory in KiB";
}

TEST(QuillScrubProgram, HelpAndVersion) {
  TempDir dir;
  for (const char* args : {"--help", "-h", "-H", "-fi in.txt --help"}) {
    const auto run = RunScrub(dir, args);
    EXPECT_EQ(run.ExitCode, 0) << args;
    EXPECT_EQ(run.Out.rfind("Usage: quillscrub [-fi INPUT] [-fo OUTPUT] [--report FILE]\n", 0), 0u)
        << args;
    EXPECT_EQ(run.Err, "") << args;
  }
  const auto run = RunScrub(dir, "--version");
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Out, std::string("quillscrub ") + kQuillVersion + "\n");
  // An answer that could not be written is no answer.
  for (const char* args : {"--help > /dev/full", "--version > /dev/full"}) {
    const auto full = RunScrub(dir, args);
    EXPECT_EQ(full.ExitCode, 1) << args;
    EXPECT_EQ(full.Err, ErrorLine("[EInOutError] Disk full")) << args;
  }
}

// A standard stream the program was started without stays closed: no file takes its
// place, so the output is never read as the input, nor written with the error lines.
TEST(QuillScrubProgram, ClosedStandardStreamsStayClosed) {
  TempDir dir;
  const std::string clean = RecordsDump({kGoodKey, kGoodValue});
  dir.Write("in.txt", clean);
  dir.Write("bad.txt", RecordsDump({kOtherKey, "zz", kGoodKey, kGoodValue}));
  const std::string closed = ErrorLine("[EInOutError] I/O error 9");
  struct TCase {
    const char* Args;
    int Status;
    std::string Err;
    const char* OutFile;  // nullptr: none may be made
    std::string Written;
  };
  const TCase cases[] = {
      {"-fo out1.txt <&-", 1, closed, nullptr, ""},
      {"-fi in.txt >&-", 1, closed, nullptr, ""},
      {"-fi bad.txt -fo out2.txt 2>&-", 0, "", "out2.txt", clean},
      {"-fi in.txt -fo out3.txt <&- >&- 2>&-", 0, "", "out3.txt", clean},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args);
    const auto run = RunScrub(dir, c.Args);
    EXPECT_EQ(run.ExitCode, c.Status);
    EXPECT_EQ(run.Err, c.Err);
    EXPECT_EQ(run.Out, "");
    if (c.OutFile) {
      EXPECT_EQ(ReadFileText(dir / c.OutFile), c.Written);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "out1.txt"));
}

// The lines of the dropped records are part of what a run gives: a standard error that
// takes no line (a full disk) fails the run as a failed output does, and a run with no
// line to write is not held up by it.
TEST(QuillScrubProgram, StandardErrorThatTakesNoLineFailsTheRun) {
  TempDir dir;
  const std::string clean = RecordsDump({kGoodKey, kGoodValue});
  dir.Write("in.txt", clean);
  dir.Write("bad.txt", RecordsDump({kOtherKey, "zz", kGoodKey, kGoodValue}));
  dir.Write("out.txt", "old");
  const std::string marked = kDumpHeader + ("\n" + std::string(kFailedRunLine) + "\n");
  struct TCase {
    const char* Args;
    int Status;
    std::string Out;
    std::string Written;  // out.txt afterwards
  };
  const TCase cases[] = {
      {"-fi bad.txt -fo out.txt 2>/dev/full", 1, "", "old"},
      {"-fi bad.txt 2>/dev/full", 1, marked, "old"},
      {"-fi in.txt -fo out.txt 2>/dev/full", 0, "", clean},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args);
    const auto run = RunScrub(dir, c.Args);
    EXPECT_EQ(run.ExitCode, c.Status);
    EXPECT_EQ(run.Out, c.Out);
    EXPECT_EQ(ReadFileText(dir / "out.txt"), c.Written);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 3)
      << "a file was left";
}

// -fo through a link writes the file the link leads to, also one that is not there yet,
// and keeps the link; a link into a missing folder fails as writing through it would.
TEST(QuillScrubProgram, OutputThroughALinkWritesWhereItLeads) {
  TempDir dir;
  const std::string dump = RecordsDump({kGoodKey, kGoodValue});
  dir.Write("in.txt", dump);
  dir.Write("data/old.txt", "old");
  std::filesystem::create_symlink("data/old.txt", dir / "to-old.txt");
  std::filesystem::create_symlink("data/new.txt", dir / "to-new.txt");
  std::filesystem::create_symlink("to-new2.txt", dir / "chain.txt");
  std::filesystem::create_symlink(dir / "data/new2.txt", dir / "to-new2.txt");
  std::filesystem::create_symlink("nowhere/new.txt", dir / "to-nowhere.txt");
  std::filesystem::create_symlink("loop.txt", dir / "loop.txt");
  struct TCase {
    const char* Link;
    const char* Target;  // nullptr: the run fails
    std::string Err;
  };
  const TCase cases[] = {
      {"to-old.txt", "data/old.txt", ""},
      {"to-new.txt", "data/new.txt", ""},
      {"chain.txt", "data/new2.txt", ""},
      {"to-nowhere.txt", nullptr, ErrorLine("[EInOutError] File not found")},
      {"loop.txt", nullptr, ErrorLine("[EInOutError] I/O error 40")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Link);
    const auto run = RunScrub(dir, std::string("-fi in.txt -fo ") + c.Link);
    EXPECT_EQ(run.ExitCode, c.Target ? 0 : 1);
    EXPECT_EQ(run.Err, c.Err);
    EXPECT_EQ(run.Out, "") << "a failed -fo marks no other output";
    EXPECT_TRUE(std::filesystem::is_symlink(dir / c.Link));
    if (c.Target) {
      EXPECT_EQ(ReadFileText(dir / c.Target), dump);
    }
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "data"), {}), 3)
      << "a file was left";
}

// Run-level errors: their line, no summary, exit status 1.
TEST(QuillScrubProgram, RunLevelErrors) {
  TempDir dir;
  dir.Write("in.txt", RecordsDump({kGoodKey, "zz"}));
  dir.Write("large.txt", RecordsDump(std::vector<std::string>(400, kGoodKey + "\n " + kGoodValue)));
  const std::string dropped = ErrorLine("[Exception] Can't convert str to binary: zz");
  const std::string longName(300, 'n');
  struct TCase {
    std::string Command;
    std::string Err;
  };
  const TCase cases[] = {
      {ScrubPath() + " -fi missing.txt -fo created.txt", ErrorLine("[EInOutError] File not found")},
      // Both bad: the input's fault is told (the output's would be I/O error 21).
      {ScrubPath() + " -fi missing.txt -fo .", ErrorLine("[EInOutError] File not found")},
      {ScrubPath() + " -fi in.txt/x -fo .", ErrorLine("[EInOutError] Invalid filename")},
      {ScrubPath() + " -fi " + longName, ErrorLine("[EInOutError] Invalid filename")},
      {ScrubPath() + " -fi in.txt/x", ErrorLine("[EInOutError] Invalid filename")},
      // The record was dropped before the output failed; the summary is left out.
      {ScrubPath() + " -fi in.txt -fo /dev/full", dropped + ErrorLine("[EInOutError] Disk full")},
      {ScrubPath() + " -fi .", ErrorLine("[EInOutError] I/O error 21")},
      // Past the file size limit (here 8 blocks) the write fails, not the process.
      {"ulimit -f 8; exec " + ScrubPath() + " -fi large.txt -fo created.txt",
       ErrorLine("[EInOutError] I/O error 27")},
      // Four descriptors: the three standard ones and the input; the output cannot open.
      // Descriptors inherited from the test runner are closed first.
      {"bash -c 'for fd in /proc/$$/fd/*; do n=${fd##*/}; [ \"$n\" -gt 2 ] && eval \"exec $n>&-\"; "
       "done; "
       "ulimit -n 4; exec \"$0\" -fi in.txt -fo out.txt' " +
           ScrubPath(),
       ErrorLine("[EInOutError] Too many open files")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Command);
#ifdef QUILL_SANITIZE_BUILD
    // Without a free descriptor the sanitizer runtime cannot probe memory for its own
    // checks and reports a false error; the release build runs this case.
    if (c.Command.find("ulimit") != std::string::npos) continue;
#endif
    const auto run = RunShell(dir, c.Command);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, c.Err);
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "created.txt"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2)
      << "a file was left";
}

// A bad command line ends the call with its line and status 2, before any output is
// made: no file, and no failed run's line on standard output.
TEST(QuillScrubProgram, BadCallsEndWithTheirLineAndStatus2) {
  TempDir dir;
  dir.Write("in.txt", RecordsDump({kGoodKey, kGoodValue}));
  struct TCase {
    const char* Args;
    std::string Err;
  };
  const TCase cases[] = {
      {"-fi", ErrorLine("[Exception] Input file name not specified!")},
      {"-FI", ErrorLine("[Exception] Input file name not specified!")},
      {"-fi in.txt -fo", ErrorLine("[Exception] Output file name not specified!")},
      {"-fo out.txt -fi", ErrorLine("[Exception] Input file name not specified!")},
      {"-fi in.txt --report", ErrorLine("[Exception] Report file name not specified!")},
      // An argument that is neither an option nor an option's value.
      {"in.txt", ErrorLine("[Exception] Unexpected argument: in.txt; try --help")},
      {"-fi in.txt x", ErrorLine("[Exception] Unexpected argument: x; try --help")},
      {"-fi -fo out.txt", ErrorLine("[Exception] Unexpected argument: out.txt; try --help")},
      {"-", ErrorLine("[Exception] Unexpected argument: -; try --help")},
      {"-fi=in.txt -fo out.txt", ErrorLine("[Exception] Unknown option: -fi=in.txt; try --help")},
      {"--fi in.txt", ErrorLine("[Exception] Unknown option: --fi; try --help")},
      {"--unknown x -fi in.txt -q", ErrorLine("[Exception] Unknown option: --unknown; try --help")},
      {"x --help", ErrorLine("[Exception] Unexpected argument: x; try --help")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args);
    const auto run = RunScrub(dir, c.Args);
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Err, c.Err);
    EXPECT_EQ(run.Out, "");
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1)
      << "a file was made";
}

// --report FILE lists every dropped record, its key and the message of its line, once the
// run has completed; the lines on standard error are those of a run without it. A run
// that does not complete, or that cannot make the report, leaves an old report as it was.
TEST(QuillScrubProgram, ReportListsTheDroppedRecords) {
  TempDir dir;
  const std::string upperKey = "00000000000000AB";
  const std::string bad = RecordsDump(
      {kGoodKey, "zz", upperKey, "a,b\"c", kOtherKey, kOtherValue, "format=bytevalue", kGoodValue});
  dir.Write("bad.txt", bad);
  dir.Write("clean.txt", RecordsDump({kGoodKey, kGoodValue}));
  dir.Write("stop.txt", RecordsDump({kGoodKey, "zz"}) + "\n" + std::string(kFailedRunLine) + "\n");
  const std::string badErr = RunScrub(dir, "-fi bad.txt").Err;
  struct TCase {
    const char* Args;
    int Status;
    std::string Err;
    std::string Report;  // report.csv afterwards
  };
  const TCase cases[] = {
      {"-fi bad.txt -fo out.txt --report report.csv", 0, badErr,
       "Key,Reason\n" + kGoodKey + ",Can't convert str to binary: zz\n" +
           "00000000000000ab,\"Invalid hex string: a,b\"\"c\"\n" +
           "format=bytevalue,Can't convert str to binary: format=bytevalue\n"},
      {"-fi clean.txt --REPORT report.csv", 0, "", "Key,Reason\n"},
      {"-fi stop.txt -fo out.txt --report report.csv", 1,
       ErrorLine("[Exception] Can't convert str to binary: zz") +
           ErrorLine("[Exception] The input is the incomplete output of a failed run"),
       "old"},
  };
  ASSERT_EQ(badErr, ErrorLine("[Exception] Can't convert str to binary: zz") +
                        ErrorLine("[Exception] Invalid hex string: a,b\"c") +
                        ErrorLine("[Exception] Can't convert str to binary: format=bytevalue") +
                        Summary(3));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args);
    dir.Write("report.csv", "old");
    const auto run = RunScrub(dir, c.Args);
    EXPECT_EQ(run.ExitCode, c.Status);
    EXPECT_EQ(run.Err, c.Err);
    EXPECT_EQ(ReadFileText(dir / "report.csv"), c.Report);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 5)
      << "a file was left";
  // A report that cannot be made is refused before the run makes anything.
  const auto run = RunScrub(dir, "-fi bad.txt -fo new.txt --report missing/report.csv");
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err, ErrorLine("[EInOutError] cannot write the report missing/report.csv: No "
                               "such file or directory"));
  EXPECT_FALSE(std::filesystem::exists(dir / "new.txt"));
}

// The report is never put over the input or the output, by whichever name: the run is
// refused and both files kept.
TEST(QuillScrubProgram, ReportIsNeverWrittenOverTheInputOrTheOutput) {
  TempDir dir;
  const std::string dump = RecordsDump({kGoodKey, "zz"});
  dir.Write("x.txt", dump);
  dir.Write("out.txt", "old");
  std::filesystem::create_symlink("out.txt", dir / "link.txt");
  std::filesystem::create_symlink("new.txt", dir / "to-new.txt");
  const std::string input = ErrorLine("[Exception] Input and report are the same file");
  const std::string output = ErrorLine("[Exception] Output and report are the same file");
  struct TCase {
    const char* Args;
    std::string Err;
  };
  const TCase cases[] = {
      {"-fi x.txt -fo out.txt --report x.txt", input},
      {"-fi x.txt -fo out.txt --report ./x.txt", input},
      {"-fo out.txt --report x.txt < x.txt", input},
      {"-fi x.txt -fo out.txt --report out.txt", output},
      {"-fi x.txt -fo out.txt --report link.txt", output},
      {"-fi x.txt -fo new.txt --report new.txt", output},
      {"-fi x.txt -fo new.txt --report ./new.txt", output},
      {"-fi x.txt -fo to-new.txt --report new.txt", output},
      {"-fi x.txt --report out.txt >> out.txt", output},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args);
    const auto run = RunScrub(dir, c.Args);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, c.Err);
    EXPECT_EQ(ReadFileText(dir / "x.txt"), dump);
    EXPECT_EQ(ReadFileText(dir / "out.txt").substr(0, 3), "old");
    EXPECT_FALSE(std::filesystem::exists(dir / "new.txt"));
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 4)
      << "a file was left";
}

// A dump is not read from a terminal: without -fi, the call is refused at once. The
// terminal holds an end of input, so that a run that reads it ends too.
TEST(QuillScrubProgram, RefusesToReadTheDumpFromATerminal) {
  TempDir dir;
  const std::string dump = RecordsDump({kGoodKey, kGoodValue});
  dir.Write("in.txt", dump);
  struct TCase {
    std::vector<std::string> Args;
    int Status;
    std::string Out;
    std::string Err;
  };
  const TCase cases[] = {
      {{},
       2,
       "",
       ErrorLine("[Exception] Standard input is a terminal; give the dump with -fi FILE or "
                 "through a pipe")},
      {{"-fo", "out.txt"},
       2,
       "",
       ErrorLine("[Exception] Standard input is a terminal; give the dump with -fi FILE or "
                 "through a pipe")},
      {{"-fi", "in.txt"}, 0, dump, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args.size());
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    ASSERT_EQ(write(terminal, "\x04", 1), 1);  // Ctrl-D: the end of input
    TProcessSetup setup = InFolder(dir.Path().string());
    setup.In = open(ptsname(terminal), O_RDWR | O_NOCTTY);
    ASSERT_GE(setup.In, 0);
    std::vector<std::string> args = {BuiltProgram("quillscrub")};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TProcessResult run = RunProcess(args, setup);
    close(setup.In);
    close(terminal);
    EXPECT_EQ(run.ExitCode, c.Status);
    EXPECT_EQ(run.Out, c.Out);
    EXPECT_EQ(run.Err, c.Err);
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "out.txt"));
}

// Memory that runs out while a record is checked ends the run by an error; the record is
// not taken for a bad one. The versioned meta value is good, but its 32 MiB inflate into a
// buffer of 16 MiB that then doubles, past what ulimit -v leaves the run.
TEST(QuillScrubProgram, MemoryExhaustedByTheCheckFailsTheRun) {
#ifdef QUILL_SANITIZE_BUILD
  GTEST_SKIP() << "the sanitizer runtime does not run under an address space limit";
#endif
  TempDir dir;
  const std::string key = Hex(VersionedKey({0, 0}, MetaKeyVersion));
  const std::string value = Hex(Envelope(PlainVersioned(0, TBytes(32 << 20))));
  dir.Write("in.txt", RecordsDump({key, value}));
  const auto kept = RunScrub(dir, "-fi in.txt -fo out.txt");
  EXPECT_EQ(kept.ExitCode, 0);
  EXPECT_EQ(kept.Err, "");
  std::filesystem::remove(dir / "out.txt");

  const auto run =
      RunShell(dir, "ulimit -v 49152; exec " + ScrubPath() + " -fi in.txt -fo out.txt");
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err, ErrorLine("[EOutOfMemory] Out of memory"));
  EXPECT_FALSE(std::filesystem::exists(dir / "out.txt"));
}

TEST(QuillScrubProgram, UnreadableInputIsAccessDenied) {
  TempDir dir;
  const std::string path = dir.Write("secret.txt", kEmptyOutput);
  std::filesystem::permissions(path, std::filesystem::perms::none);
  TProcessSetup setup;
  setup.Unprivileged = true;  // root reads every file
  const TProcessResult run = RunProcess({BuiltProgram("quillscrub"), "-fi", path}, setup);
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err, ErrorLine("[EInOutError] File access denied"));
}

}  // namespace
