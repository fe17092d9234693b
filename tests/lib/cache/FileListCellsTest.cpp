/*
 * Checks the natural-order name comparison, the binary sort key that has to agree with it, and the
 * cell texts and row ordering of the file list. A table of fixed pairs pins down CompareNatural,
 * which then serves as the reference for the keys of a long list of awkward names. The list tests
 * build rows with Row and ask for texts and comparisons by column number, including numbers that
 * have no column.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExplorerSort.h"
#include "u_FileListCells.h"
#include "u_Tools.h"

namespace {

// Reduces a comparison result to -1, 0 or 1, so the tables don't depend on its size: 19 gives 1 -
// 0 = 1 and -3 gives 0 - 1 = -1.
int Sign(int AValue) { return (AValue > 0) - (AValue < 0); }

// Digit runs count by value, so file2 comes before file10 and a01b equals a1b, but a longer run of
// zeros still comes after a shorter one. Letter case is ignored beyond ASCII too. The wrapped
// value is signed: 2147483648 becomes negative and sorts before 1.
TEST(CompareNatural, OrdersLikeAFileExplorer) {
  const struct {
    const char* A;
    const char* B;
    int Expected;
  } cases[] = {
      {"file2", "file10", -1},
      {"File2", "file2", 0},
      {"a01b", "a1b", 0},
      {"x0", "x00", -1},
      {"x00", "x0", 1},
      {"", "a", -1},
      {"a", "", 1},
      {"", "", 0},
      {"9", "a", -1},
      {"a1.sdb", "a.sdb", -1},
      {"a", "ab", -1},
      {"abc", "abd", -1},
      {"z10/1/2/3.4.sdb", "z9/1/2/3.4.sdb", 1},
      {"Ärger", "ärger", 0},
      {"ärger2", "ärger10", -1},
      {"b", "ä", -1},
      // A unit that is not ASCII after an ASCII start: the Kelvin sign lower-cases to k.
      {"ab\u212A1", "abk1", 0},
      {"ab\u212A2", "abk10", -1},
      // Digit runs wrap in 32 bits: 4294967296 is 0, 4294967297 is 1.
      {"x4294967297", "x1", 0},
      {"x2147483648", "x1", -1},
      {"x4294967296", "x0", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sign(CompareNatural(c.A, c.B)), c.Expected) << c.A << " vs " << c.B;
  }
}

// Returns the whole natural-order key of AName.
std::basic_string<unsigned char> KeyOf(std::string_view AName) {
  // The first call has no buffer and a capacity of 0, so it just measures; the second fills a
  // string of exactly that size. With unsigned char elements, compare() orders by unsigned byte
  // value, as memcmp would.
  std::basic_string<unsigned char> key(NaturalSortKey(AName, nullptr, 0), 0);
  NaturalSortKey(AName, key.data(), key.size());
  return key;
}

// The keys order every pair of names as the comparison does: digit runs against other
// units, leading zeros, zero runs of many digits, values that wrap in 32 bits, letter case,
// units that are not ASCII (in UTF-8, lower-casing to ASCII, beyond UTF-16's first plane,
// bytes that are no UTF-8), and names that are the start of others.
TEST(NaturalSortKey, OrdersAsTheComparisonDoes) {
  std::vector<std::string> names = {"",     "a",   "A",   "a0",    "a00",  "a000", "a1",  "a01",
                                    "a001", "a2",  "a9",  "a09",   "a10",  "a-1",  "a 1", "a.1",
                                    "a_1",  "a/1", "a~1", "a\x7F", "a\t1", "a1b",  "a01b"};
  names.insert(names.end(),
               {"a1c", "A1B", "ab", "aB", "b", "Z", "z", "9", "0", "00", "z9/1/2/3.4.sdb",
                "z10/1/2/3.4.sdb", "z10/1/2/3.40.sdb", "z10/1/2/3.4.SDB"});
  names.insert(names.end(), {"x255", "x256", "x65535", "x65536", "x16777216", "x2147483647",
                             "x2147483648", "x4294967295", "x4294967296", "x4294967297"});
  // Broken UTF-8 stands beside a real U+FFFD, the usual replacement character, so the key has to
  // rank malformed bytes just as the comparison does.
  names.insert(names.end(), {"x99999999999999999999", "\xC3", "a\xFF", "a\x80", "a\uFFFD"});
  names.insert(names.end(), {"\u00C4rger", "\u00E4rger", "\u00E4rger2", "\u00E4rger10", "\u00E4",
                             "ab\u212A1", "abk1", "ab\u212A2", "abk10", "a\u0100b", "a\u00FFb"});
  names.insert(names.end(),
               {"\u65E5\u672C", "\u65E5\u672C2", "\u65E5\u672C10", "a\U0001F600", "a\u01001"});
  // The lengths lie on both sides of 255, the largest count that fits in one byte. Of the two
  // names added next, one ends its 300 zeros with a 1, which gives the run the value 1, and the
  // other with a letter, which leaves it a zero run.
  for (const size_t zeros : {239, 240, 256, 300}) names.push_back("x" + std::string(zeros, '0'));
  names.push_back("x" + std::string(300, '0') + "1");
  names.push_back("x" + std::string(300, '0') + "a");
  // Each pair is taken in both orders and each name also meets itself, so equal names need equal
  // keys and swapped names need opposite signs.
  for (const std::string& a : names) {
    for (const std::string& b : names) {
      EXPECT_EQ(Sign(KeyOf(a).compare(KeyOf(b))), Sign(CompareNatural(a, b)))
          << testing::PrintToString(a) << " vs " << testing::PrintToString(b);
    }
  }
}

TEST(NaturalSortKey, WritesNoMoreThanItsCapacity) {
  const std::string name = "z13/3/2/3001.2004.sdb";
  const std::basic_string<unsigned char> whole = KeyOf(name);
  // The buffer is twice the capacity passed in, and its 0xEE filling shows any write past the
  // fourth byte. The result is still the full key length, which tells a caller that the key was
  // cut.
  std::basic_string<unsigned char> buffer(8, 0xEE);
  EXPECT_EQ(NaturalSortKey(name, buffer.data(), 4), whole.size());
  EXPECT_EQ(buffer, whole.substr(0, 4) + std::basic_string<unsigned char>(4, 0xEE));
}

TTreeNodeRec Row(const char* AName, int64_t ASize, TBerkeleyDBVerifyStatus AStatus,
                 bool AChanged = false, TDateTime ATime = 0) {
  TTreeNodeRec row;
  row.FileName = AName;
  row.FileSize = ASize;
  row.VerifyStatus = AStatus;
  row.IsChanged = AChanged;
  row.VerifyTime = ATime;
  return row;
}

TEST(FileListCells, TextsOfEveryColumn) {
  TDateTime time = 0;
  // Has to succeed before the table is built, because the rows copy the value of time.
  ASSERT_TRUE(TryEncodeDateTime({2024, 2, 29, 13, 5, 9, 42}, time));
  const struct {
    TTreeNodeRec Node;
    const char* Status;
    const char* Size;
    const char* Verified;
  } cases[] = {
      {Row("a.sdb", 0, vsNone), "None", "0.0 kB  ", ""},
      {Row("a.sdb", 1536, vsOK, false, time), "OK", "1.5 kB  ", "2024-02-29 13:05:09.042"},
      {Row("a.sdb", 1048576, vsOK, true, time), "Changed", "1024.0 kB  ",
       "2024-02-29 13:05:09.042"},
      {Row("a.sdb", 1048577, vsError, true, time), "Error", "1.0 MB  ", "2024-02-29 13:05:09.042"},
      {Row("a.sdb", 5368709120, vsAborted, false, time), "Aborted", "5.0 GB  ",
       "2024-02-29 13:05:09.042"},
      {Row("a.sdb", 2048, vsBusy, false, time), "Busy", "2.0 kB  ", "2024-02-29 13:05:09.042"},
      {Row("a.sdb", 1280, vsOK, false, time), "OK", "1.3 kB  ", "2024-02-29 13:05:09.042"},
      {Row("a.sdb", 1, static_cast<TBerkeleyDBVerifyStatus>(9), false, time), "Unknown", "0.0 kB  ",
       "2024-02-29 13:05:09.042"},
  };
  // A size moves to the next unit only above 1024: 1048576 bytes stay 1024.0 kB and one byte more
  // gives 1.0 MB. 1280 bytes are 1.25 kB, shown as 1.3. The changed flag replaces the text OK but
  // not Error, and a status outside the enumeration reads Unknown.
  for (const auto& c : cases) {
    EXPECT_EQ(GetFileListCellText(c.Node, flcStatus, 0), c.Status);
    EXPECT_EQ(GetFileListCellText(c.Node, flcSize, 0), c.Size);
    EXPECT_EQ(GetFileListCellText(c.Node, flcVerified, 0), c.Verified);
  }
  const TTreeNodeRec row = Row("z1/0/0/Ä'b.sdb", 1536, vsOK);
  // The row index counts from 0 and the number shown from 1, so 41 gives 42.
  EXPECT_EQ(GetFileListCellText(row, flcNum, 0), "1");
  EXPECT_EQ(GetFileListCellText(row, flcNum, 41), "42");
  EXPECT_EQ(GetFileListCellText(row, flcFileName, 0), "z1/0/0/Ä'b.sdb");
  EXPECT_EQ(GetFileListCellText(row, flcSize, 0, ','), "1,5 kB  ");
  EXPECT_EQ(GetFileListCellText(row, 5, 0), "");
}

TEST(FileListCells, RowComparisonsByColumn) {
  // a and b differ in every compared column, and not all in the same direction, so a mixed-up
  // column shows. a and c differ just in letter case and the changed flag, which must leave them
  // equal, even by status, where their texts would differ.
  const TTreeNodeRec a = Row("file2", 10, vsOK, true, 2.0);
  const TTreeNodeRec b = Row("file10", 5, vsError, false, 1.0);
  const TTreeNodeRec c = Row("FILE2", 10, vsOK, false, 2.0);
  const struct {
    const TTreeNodeRec& A;
    const TTreeNodeRec& B;
    int Column;
    int Expected;
  } cases[] = {
      {a, b, flcFileName, -1}, {b, a, flcFileName, 1},
      {a, c, flcFileName, 0},  {a, b, flcStatus, -1},
      {b, a, flcStatus, 1},    {a, c, flcStatus, 0},
      {a, b, flcSize, 1},      {b, a, flcSize, -1},
      {a, c, flcSize, 0},      {a, b, flcVerified, 1},
      {b, a, flcVerified, -1}, {a, c, flcVerified, 0},
      {a, b, flcNum, 0},       {a, b, 7, 0},
  };
  for (const auto& t : cases) {
    EXPECT_EQ(Sign(CompareFileListRows(t.A, t.B, t.Column)), t.Expected)
        << t.A.FileName << " vs " << t.B.FileName << " column " << t.Column;
  }
  EXPECT_EQ(CompareFileListRows(b, a, flcStatus), vsError - vsOK) << "the numeric difference";
}

}  // namespace
