// The reader of libdb's printed salvage text, fed in chunks as libdb's stream hands them on.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "CaseName.h"
#include "u_HexText.h"
#include "u_SalvageTextReader.h"

namespace {

using TPairs = std::vector<std::pair<std::string, std::string>>;

// Header lines start in the first column, while the lines of keys and values after HEADER=END
// start with a blank.
const std::string kHeader = "VERSION=3\nformat=bytevalue\ntype=btree\nHEADER=END\n";

// Records are given as lower-case hex, the form BytesToHex returns, so " 0A0B" in the text is
// expected as "0a0b".
struct TReaderCase {
  const char* Name;
  std::string Text;
  size_t ChunkSize;  // the text is handed on in pieces of this size
  TPairs Records;
  int64_t Unreadable;
};

class SalvageTextReaderTest : public ::testing::TestWithParam<TReaderCase> {};

TEST_P(SalvageTextReaderTest, HandsOnEveryRecordOfTheText) {
  const TReaderCase& c = GetParam();
  TPairs records;
  // Key and value are turned into text inside the callback, so the test does not depend on the
  // record's memory afterwards.
  TSalvageTextReader reader([&records](const TSalvagedRecord& ARecord) {
    records.emplace_back(BytesToHex(ARecord.Key, static_cast<size_t>(ARecord.KeySize)),
                         BytesToHex(ARecord.Value, static_cast<size_t>(ARecord.ValueSize)));
  });
  // ChunkSize must not be 0, or the loop would never advance. substr shortens the last piece to
  // what is left.
  for (size_t at = 0; at < c.Text.size(); at += c.ChunkSize)
    reader.Take(std::string_view(c.Text).substr(at, c.ChunkSize));
  // Without this call the reader could not know that a last line without a line end is complete,
  // or that a last key gets no value.
  reader.Finish();
  EXPECT_EQ(records, c.Records);
  EXPECT_EQ(reader.Unreadable(), c.Unreadable);
}

// Lines pair up as key and value, and a bad half drops the whole pair. In OddOrNoHexDigits the key
// 0g and the value 011 cost one pair each, which makes 2 unreadable, and 02 with 03 is still
// paired rightly. A line of just a blank is an empty value, not a missing one.
INSTANTIATE_TEST_SUITE_P(
    Texts, SalvageTextReaderTest,
    ::testing::Values(
        TReaderCase{"OneDatabase",
                    kHeader + " 0102\n aabb\n 0103\n ccdd\nDATA=END\n",
                    4096,
                    {{"0102", "aabb"}, {"0103", "ccdd"}},
                    0},
        TReaderCase{"SplitAtEveryCharacter",
                    kHeader + " 0102\n aabb\nDATA=END\n",
                    1,
                    {{"0102", "aabb"}},
                    0},
        TReaderCase{"UpperCaseDigits", kHeader + " 0A0B\n FF\nDATA=END\n", 7, {{"0a0b", "ff"}}, 0},
        TReaderCase{"EmptyValue", kHeader + " 01\n \nDATA=END\n", 4096, {{"01", ""}}, 0},
        TReaderCase{
            "KeyCutOffByDataEnd", kHeader + " 01\n 02\n 03\nDATA=END\n", 4096, {{"01", "02"}}, 1},
        TReaderCase{"KeyCutOffByTheEnd", kHeader + " 01\n 02\n 03\n", 3, {{"01", "02"}}, 1},
        TReaderCase{"LastLineWithoutLineEnd", kHeader + " 01\n 02", 5, {{"01", "02"}}, 0},
        TReaderCase{"OddOrNoHexDigits",
                    kHeader + " 0g\n 00\n 01\n 011\n 02\n 03\nDATA=END\n",
                    4096,
                    {{"02", "03"}},
                    2},
        TReaderCase{"CarriageReturns",
                    "VERSION=3\r\nHEADER=END\r\n 01\r\n 02\r\nDATA=END\r\n",
                    2,
                    {{"01", "02"}},
                    0},
        TReaderCase{"TwoDatabases",
                    kHeader + " 01\n 02\nDATA=END\n" + kHeader + " 03\n 04\nDATA=END\n",
                    9,
                    {{"01", "02"}, {"03", "04"}},
                    0},
        TReaderCase{"NoRecords", kHeader + "DATA=END\n", 4096, {}, 0}),
    TCaseName());

}  // namespace
