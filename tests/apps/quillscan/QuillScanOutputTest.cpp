/*
 * Checks the path from scanned rows to printed result: SortRows orders the rows in place, CsvField
 * and JsonString escape single values, and WriteScanResult prints rows and totals as text, CSV or
 * JSON. Expected output is compared byte for byte, so changes in spacing, key order or line ends
 * fail here.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "u_CsvJsonText.h"
#include "u_FileListCells.h"
#include "u_QuillScanOutput.h"

namespace {

// Sets only the fields the tests vary; the rest keep their defaults, which the writer test expects
// to print as an empty Verified, Result 0 and an empty Reason.
TTreeNodeRec Row(const char* AName, int64_t ASize, TBerkeleyDBVerifyStatus AStatus,
                 bool AChanged = false) {
  TTreeNodeRec row;
  row.FileName = AName;
  row.FileSize = ASize;
  row.VerifyStatus = AStatus;
  row.IsChanged = AChanged;
  return row;
}

std::vector<std::string> Names(const std::vector<TTreeNodeRec>& ARows) {
  std::vector<std::string> names;
  for (const auto& r : ARows) names.push_back(r.FileName);
  return names;
}

TEST(QuillScanOutput, SortsStablyInBothDirections) {
  const std::vector<TTreeNodeRec> scanned = {Row("b10", 5, vsOK), Row("a", 5, vsError),
                                             Row("b9", 7, vsOK, true), Row("c", 1, vsNone)};
  const struct {
    int Column;
    bool Descending;
    // Column -1 keeps scan order. Names compare digit runs as numbers, so b9 comes before b10.
    // Ties stay in scan order in both directions: b10 and a, both of size 5, never swap, so
    // descending is not a reversed ascending list. By status, b10 and b9 also tie, so IsChanged
    // does not affect the order.
    std::vector<std::string> Expected;
  } cases[] = {
      {-1, false, {"b10", "a", "b9", "c"}},         {flcFileName, false, {"a", "b9", "b10", "c"}},
      {flcFileName, true, {"c", "b10", "b9", "a"}}, {flcSize, false, {"c", "b10", "a", "b9"}},
      {flcSize, true, {"b9", "b10", "a", "c"}},     {flcStatus, false, {"c", "b10", "b9", "a"}},
      {flcStatus, true, {"a", "b10", "b9", "c"}},
  };
  for (const auto& c : cases) {
    // Sorting a new copy keeps one case's order from deciding the ties of the next.
    std::vector<TTreeNodeRec> rows = scanned;
    SortRows(rows, c.Column, c.Descending);
    EXPECT_EQ(Names(rows), c.Expected) << c.Column << (c.Descending ? " desc" : " asc");
  }
}

TEST(QuillScanOutput, EscapesCsvAndJson) {
  const struct {
    const char* Text;
    // CSV quotes a field only for a comma, quote or line break and doubles inner quotes; tabs and
    // other bytes pass unchanged.
    const char* Csv;
    const char* Json;
  } cases[] = {
      {"plain.sdb", "plain.sdb", "\"plain.sdb\""},
      {"a,b", "\"a,b\"", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\"", "\"say \\\"hi\\\"\""},
      {"two\nlines\r", "\"two\nlines\r\"", "\"two\\nlines\\r\""},
      {"Ärger's\\tab\t", "Ärger's\\tab\t", "\"Ärger's\\\\tab\\t\""},
      {"\x01", "\x01", "\"\\u0001\""},
      {"caf\xe9", "caf\xe9", "\"caf\xc3\xa9\""},  // not UTF-8: read as Windows-1252
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CsvField(c.Text), c.Csv) << c.Text;
    EXPECT_EQ(JsonString(c.Text), c.Json) << c.Text;
  }
}

TEST(QuillScanOutput, WritesEveryFormat) {
  const std::vector<TTreeNodeRec> rows = {Row("z1/0/0/1.2.sdb", 1536, vsNone),
                                          Row("x,\"y\".bad", 0, vsNone)};
  TStatRec stat;
  // The totals lines print these counts, and the counts not set here are expected as 0. The size
  // 1536 shows as 1.5 kB, that is 1536 / 1024.
  stat.FSize = 1536, stat.FCountTotal = 2, stat.FCountBad = 1, stat.FCountUnk = 2;
  const struct {
    TOutputFormat Format;
    const char* Expected;
  } cases[] = {
      {TOutputFormat::Text,
       "1\tz1/0/0/1.2.sdb\tNone\t1.5 kB  \t\n"
       "2\tx,\"y\".bad\tNone\t0.0 kB  \t\n"
       "Size: 1.5 kB\n"
       "Total: 2 Ok: 0 Err: 0 Bad: 1 Unk: 2\n"},
      {TOutputFormat::Csv,
       "Num,FileName,Status,Size,SizeBytes,Verified\n"
       "1,z1/0/0/1.2.sdb,None,1.5 kB  ,1536,\n"
       "2,\"x,\"\"y\"\".bad\",None,0.0 kB  ,0,\n"},
      {TOutputFormat::Json,
       "{\"rows\":[\n"
       "{\"Num\":1,\"FileName\":\"z1/0/0/1.2.sdb\",\"Status\":\"None\",\"Size\":\"1.5 kB  \","
       "\"SizeBytes\":1536,\"Verified\":\"\",\"Result\":0,\"Reason\":\"\"},\n"
       "{\"Num\":2,\"FileName\":\"x,\\\"y\\\".bad\",\"Status\":\"None\",\"Size\":\"0.0 kB  \","
       "\"SizeBytes\":0,\"Verified\":\"\",\"Result\":0,\"Reason\":\"\"}\n"
       "],\n"
       "\"totals\":{\"SizeText\":\"Size: 1.5 kB\",\"CountsText\":\"Total: 2 Ok: 0 Err: 0 Bad: 1 "
       "Unk: 2\",\"Size\":1536,\"Total\":2,\"Ok\":0,\"Err\":0,\"Bad\":1,\"Unk\":2}}\n"},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    WriteScanResult(out, rows, stat, c.Format);
    EXPECT_EQ(out.str(), c.Expected);
  }
  std::ostringstream empty;
  WriteScanResult(empty, {}, TStatRec(), TOutputFormat::Json);
  // Thirteen characters reach just past the closed, empty array, so no stray row or comma fits in;
  // the totals after it are not compared.
  EXPECT_EQ(empty.str().substr(0, 13), "{\"rows\":[\n],\n");
}

}  // namespace
