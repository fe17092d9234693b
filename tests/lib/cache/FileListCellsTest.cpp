#include <gtest/gtest.h>

#include "ExplorerSort.h"
#include "u_FileListCells.h"
#include "u_Tools.h"

namespace {

int Sign(int AValue) { return (AValue > 0) - (AValue < 0); }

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
  for (const auto& c : cases) {
    EXPECT_EQ(GetFileListCellText(c.Node, flcStatus, 0), c.Status);
    EXPECT_EQ(GetFileListCellText(c.Node, flcSize, 0), c.Size);
    EXPECT_EQ(GetFileListCellText(c.Node, flcVerified, 0), c.Verified);
  }
  const TTreeNodeRec row = Row("z1/0/0/Ä'b.sdb", 1536, vsOK);
  EXPECT_EQ(GetFileListCellText(row, flcNum, 0), "1");
  EXPECT_EQ(GetFileListCellText(row, flcNum, 41), "42");
  EXPECT_EQ(GetFileListCellText(row, flcFileName, 0), "z1/0/0/Ä'b.sdb");
  EXPECT_EQ(GetFileListCellText(row, flcSize, 0, ','), "1,5 kB  ");
  EXPECT_EQ(GetFileListCellText(row, 5, 0), "");
}

TEST(FileListCells, RowComparisonsByColumn) {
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
