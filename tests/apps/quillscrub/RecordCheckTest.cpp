/*
 * Checks key and value records first as raw bytes, then as the hex text that a cleaner receives,
 * and finally the parsing of command line options. The raw cases turn the outcome into text, where
 * empty text means that the record passed. The cleaner cases run on a fixture that supplies a
 * temporary error file and reads it back, so messages, counts and report rows can be compared
 * exactly.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "ScrubTestSupport.h"
#include "u_DumpCleaner.h"
#include "u_RecordCheck.h"

namespace {

// An empty vector arrives as length 0 with a pointer that may be null, so the length alone tells
// that there is nothing to read.
std::string CheckRaw(const TBytes& AKey, const TBytes& AValue) {
  return FaultText(CheckRecordData(AKey.data(), static_cast<int32_t>(AKey.size()), AValue.data(),
                                   static_cast<int32_t>(AValue.size())));
}

TEST(CheckRecordData, ChoosesTheValueReaderByTheKey) {
  const TBytes tile = TileValue(3);
  const TBytes meta = FromHex("4d49440182e436f800000000");
  const TBytes versioned = Envelope(PlainVersioned(0));
  struct TCase {
    const char* Name;
    TBytes Key;
    TBytes Value;
    bool Passes;
  };
  // The same three values recur under different keys, so only the key can explain a changed
  // result. The versioned rows separate version from point: MetaKeyVersion at 0,0 accepts the
  // versioned meta value, while version 0 at -1,-1 refuses it.
  const TCase cases[] = {
      {"tile under a plain key", PlainKey({4, 4}), tile, true},
      {"tile under a versioned key", VersionedKey({4, 4}, 3), tile, true},
      {"meta value under the meta key", MetaKey(), meta, true},
      {"versioned meta value under a versioned meta key", VersionedKey({0, 0}, MetaKeyVersion),
       versioned, true},
      {"tile under the meta key", MetaKey(), tile, false},
      {"meta value under a tile key", PlainKey({4, 4}), meta, false},
      {"meta value under a versioned meta key", VersionedKey({-1, -1}, MetaKeyVersion), meta,
       false},
      {"versioned meta value under the versioned key of point -1,-1", VersionedKey({-1, -1}, 0),
       versioned, false},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckRaw(c.Key, c.Value).empty(), c.Passes) << c.Name;
}

TEST(CheckRecordData, QuotesRawBytesInLowercaseHex) {
  EXPECT_EQ(CheckRaw(FromHex("0102AB"), TileValue()),
            "[Exception] Versioned meta-key assign filed: 0102ab");
  EXPECT_EQ(CheckRaw({}, TileValue()), "[Exception] Versioned meta-key assign filed: ");
  // Differs from the meta value accepted above only in its first byte, 4e instead of 4d.
  EXPECT_EQ(CheckRaw(MetaKey(), FromHex("4E49440182E436F800000000")),
            "[Exception] Meta-Value assign filed: 4e49440182e436f800000000");
}

TEST(CheckRecordData, QuotesTheGivenTexts) {
  const TBytes key = FromHex("0102ab");
  const TBytes value = TileValue();
  // The key text passed in keeps its capitals in the message, so it is quoted as given and not
  // rebuilt from the bytes. The key fails first, hence "v" does not appear.
  EXPECT_EQ(FaultText(CheckRecordData(key.data(), 3, value.data(),
                                      static_cast<int32_t>(value.size()), "0102AB", "v")),
            "[Exception] Versioned meta-key assign filed: 0102AB");
}

class DumpCleanerTest : public ::testing::Test {
 protected:
  void SetUp() override { FErrors = std::tmpfile(); }
  void TearDown() override { std::fclose(FErrors); }
  // The flush and rewind are needed to switch the stream from writing to reading; the text covers
  // everything written since SetUp.
  std::string Errors() {
    std::fflush(FErrors);
    std::rewind(FErrors);
    std::string text;
    // The character is held in an int so that EOF stays distinct from a byte of value 255.
    for (int c; (c = std::fgetc(FErrors)) != EOF;) text.push_back(static_cast<char>(c));
    return text;
  }
  std::FILE* FErrors = nullptr;
};

TEST_F(DumpCleanerTest, ReaderAndWriterAreRequired) {
  TDumpCleaner cleaner(FErrors);
  TInputReader reader;
  TOutputWriter writer;
  // The number in the text tells which argument was refused: 129 for the reader, 130 for the
  // writer. Moving those assertions changes the expected texts.
  EXPECT_EQ(Outcome([&] { cleaner.CleanDump(nullptr, &writer); }),
            "[EAssertionFailed] Assertion failure (quillscrub, line 129)");
  EXPECT_EQ(Outcome([&] { cleaner.CleanDump(&reader, nullptr); }),
            "[EAssertionFailed] Assertion failure (quillscrub, line 130)");
}

TEST_F(DumpCleanerTest, CheckRecordCountsAndReportsWithoutRaising) {
  TDumpCleaner cleaner(FErrors);
  EXPECT_TRUE(cleaner.CheckRecord(Hex(PlainKey({1, 1})), Hex(TileValue())));
  EXPECT_FALSE(cleaner.CheckRecord("", "00"));
  EXPECT_FALSE(cleaner.CheckRecord("0000000000000001", "0x"));
  EXPECT_EQ(cleaner.ErrorCount(), 2);
  // The summary returns 0 even after two errors; they show only in the count and the text.
  EXPECT_EQ(cleaner.WriteSummary(), 0);
  EXPECT_EQ(Errors(),
            "quillscrub: [Exception] Invalid hex string: \n"
            "quillscrub: [Exception] Can't convert str to binary: 0x\n"
            "quillscrub: Found 2 errors due cleaning\n");
}

// Every dropped record is a row of the report, also those the record check never sees:
// an overlong line, in a key's place (no key) or a value's, and a key without a value.
TEST_F(DumpCleanerTest, ListsEveryDroppedRecordInTheReport) {
  TempDir dir;
  const std::string key = Hex(PlainKey({1, 1}));
  const std::string longLine(300, 'a');
  // Six entries give four dropped records: a long line with no key, a key with a long value, a key
  // directly followed by another key, and that other key with "0x". The third must not swallow the
  // next key as its value.
  const std::string path =
      dir.Write("in.txt", RecordsDump({longLine, key, longLine, "00000000000000AB", key, "0x"}));
  // Declared before the cleaner, which is given its address, so that it outlives it.
  TCsvReport report("quillscrub", "Key,Reason");
  TDumpCleaner cleaner(FErrors, &report);
  TInputReader reader(STDIN_FILENO, 64, 200);
  reader.Open(path);
  TOutputWriter writer;
  writer.Open(dir / "out.txt");
  cleaner.CleanDump(&reader, &writer);
  writer.Close();
  const std::string tooLong = "Line too long (over " + std::to_string(kMaxLineLength) +
                              " characters): " + std::string(64, 'a') + "...";
  // The key column holds the third key in lowercase, while its reason quotes the line as it was
  // read.
  EXPECT_EQ(report.Text(), "Key,Reason\n," + tooLong + "\n" + key + "," + tooLong +
                               "\n00000000000000ab,Key without a value: 00000000000000AB\n" + key +
                               ",Can't convert str to binary: 0x\n");
  EXPECT_EQ(cleaner.ErrorCount(), 4);
}

TEST(ParseCommandLine, OptionsAndExitCodes) {
  std::FILE* out = std::tmpfile();
  TCommandLine line;
  // An option takes the next argument as its value even if that looks like an option, so the first
  // "-fo" becomes the input name.
  EXPECT_EQ(ParseCommandLine({"-fi", "-fo", "-fo", "x"}, line, out), std::nullopt);
  EXPECT_EQ(line.InputFileName, "-fo");
  EXPECT_EQ(line.OutputFileName, "x");
  // Option names ignore case, and a repeated option keeps the last value, here "b". The input name
  // left by the previous call is cleared, since the same line object is reused.
  EXPECT_EQ(ParseCommandLine({"-Fo", "a", "-FO", "b"}, line, out), std::nullopt);
  EXPECT_EQ(line.InputFileName, "");
  EXPECT_EQ(line.OutputFileName, "b");
  EXPECT_EQ(line.ReportFileName, "");
  EXPECT_EQ(ParseCommandLine({"--Report", "-fi"}, line, out), std::nullopt);
  EXPECT_EQ(line.ReportFileName, "-fi");
  EXPECT_EQ(Outcome([&] {
              ParseCommandLine({"-fo", "b", "other"}, line, out);
            }),
            "[Exception] Unexpected argument: other; try --help");
  // An exit code means that the program should end with it; nullopt means that parsing succeeded
  // and work can go on.
  EXPECT_EQ(ParseCommandLine({"--HELP"}, line, out), kExitOk);
  EXPECT_EQ(ParseCommandLine({"--version"}, line, out), kExitOk);
  EXPECT_EQ(Outcome([&] {
              ParseCommandLine({"-fo", "a", "-fi"}, line, out);
            }),
            "[Exception] Input file name not specified!");
  EXPECT_EQ(Outcome([&] { ParseCommandLine({"-fo"}, line, out); }),
            "[Exception] Output file name not specified!");
  std::fclose(out);
}

}  // namespace
