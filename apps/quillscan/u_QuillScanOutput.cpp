/*
 * Turns scan rows and totals into text, csv or json. TScanResultWriter writes what precedes the
 * rows at construction, Row numbers each row and passes it to the function of its format, and End
 * adds the totals. Everything passes through TBufferedWriter, which holds it back until a row has
 * ended. Csv and json rows share one table of fields and so one field order. End must be called
 * once, after the last Row, as json is closed only there.
 */
#include "u_QuillScanOutput.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "u_CsvJsonText.h"
#include "u_FileListCells.h"

namespace {

// Writes AText as a csv field, copying it only when it must be quoted.
void WriteCsvField(TBufferedWriter& AOut, std::string_view AText) {
  if (NeedsCsvQuotes(AText)) {
    AOut << CsvField(AText);
  } else {
    AOut << AText;
  }
}

std::string Cell(const TTreeNodeRec& ARow, int AColumn, size_t AIndex) {
  return GetFileListCellText(ARow, AColumn, static_cast<int64_t>(AIndex));
}

// A field of a csv or json row: a column of the list with its cell text, the size in
// bytes, which stands beside the size's text for programs to compute with, or (json
// only) the stored result and its reason.
struct TRowField {
  const char* Name;
  int Column;     // the list's column, or one of the values below
  bool IsNumber;  // json writes it without quotes
  bool InCsv;
};
// Negative, so that they cannot be taken for columns of the list, which count from 0.
constexpr int kSizeBytes = -1;
constexpr int kResult = -2;
constexpr int kReason = -3;
// The order here is the order of the output in both formats. A field marked as a number goes into
// json bare, so its text must be a valid json number by itself.
constexpr TRowField kRowFields[] = {
    {"Num", flcNum, true, true},           {"FileName", flcFileName, false, true},
    {"Status", flcStatus, false, true},    {"Size", flcSize, false, true},
    {"SizeBytes", kSizeBytes, true, true}, {"Verified", flcVerified, false, true},
    {"Result", kResult, true, false},      {"Reason", kReason, false, false},
};

std::string FieldText(const TTreeNodeRec& ARow, const TRowField& AField, size_t AIndex) {
  switch (AField.Column) {
    case kSizeBytes:
      return std::to_string(ARow.FileSize);
    case kResult:
      return std::to_string(ARow.VerifyResult);
    case kReason:
      return GetFileListStatusReason(ARow);
    default:
      return Cell(ARow, AField.Column, AIndex);
  }
}

void WriteTextRow(TBufferedWriter& AOut, const TTreeNodeRec& ARow, size_t AIndex) {
  for (int column = 0; column < kFileListColumnCount; ++column) {
    AOut << Cell(ARow, column, AIndex) << (column + 1 < kFileListColumnCount ? "\t" : "\n");
  }
}

void WriteCsvHeader(TBufferedWriter& AOut) {
  const char* separator = "";
  for (const TRowField& field : kRowFields) {
    // The exchange hands out the old separator and leaves a comma behind: the first field written
    // gets "", each later one ",". A field left out of csv does not touch it, so no comma is
    // doubled.
    if (field.InCsv) AOut << std::exchange(separator, ",") << field.Name;
  }
  AOut << "\n";
}

void WriteCsvRow(TBufferedWriter& AOut, const TTreeNodeRec& ARow, size_t AIndex) {
  const char* separator = "";
  for (const TRowField& field : kRowFields) {
    if (!field.InCsv) continue;
    AOut << std::exchange(separator, ",");
    WriteCsvField(AOut, FieldText(ARow, field, AIndex));
  }
  AOut << "\n";
}

void WriteJsonRow(TBufferedWriter& AOut, const TTreeNodeRec& ARow, size_t AIndex) {
  // The comma is written before a row, not after it, because rows come one by one and none is
  // known to be the last. This relies on the first index being 0.
  AOut << (AIndex == 0 ? "\n{" : ",\n{");
  const char* separator = "";
  for (const TRowField& field : kRowFields) {
    const std::string text = FieldText(ARow, field, AIndex);
    AOut << std::exchange(separator, ",") << JsonString(field.Name) << ":"
         << (field.IsNumber ? text : JsonString(text));
  }
  AOut << "}";
}

void WriteJsonTotals(TBufferedWriter& AOut, const TStatRec& AStat) {
  const std::pair<const char*, int64_t> counts[] = {
      {"Size", AStat.FSize},    {"Total", AStat.FCountTotal}, {"Ok", AStat.FCountOk},
      {"Err", AStat.FCountErr}, {"Bad", AStat.FCountBad},     {"Unk", AStat.FCountUnk},
  };
  // SizeText and CountsText come first, so each count below can start with a comma without a test.
  AOut << "\"totals\":{\"SizeText\":" << JsonString(GetStatSizeText(AStat))
       << ",\"CountsText\":" << JsonString(GetStatCountsText(AStat));
  for (const auto& [name, value] : counts) {
    AOut << ",\"" << name << "\":" << std::to_string(value);
  }
  // Closes the totals and then the object that the constructor of TScanResultWriter opened.
  AOut << "}}\n";
}

}  // namespace

void SortRows(std::vector<TTreeNodeRec>& ARows, int AColumn, bool ADescending) {
  if (AColumn < 0) return;
  std::stable_sort(ARows.begin(), ARows.end(), [=](const TTreeNodeRec& A, const TTreeNodeRec& B) {
    const int result = CompareFileListRows(A, B, AColumn);
    // Descending turns the test around instead of reversing the sorted rows, so equal rows keep
    // their order: sizes A 5, B 5, C 9 become C, A, B. Equal rows must give false both ways, as
    // the sort needs a strict order.
    return ADescending ? result > 0 : result < 0;
  });
}

TBufferedWriter::TBufferedWriter(std::ostream& AOut) : FOut(AOut) {
  // Less than 64 KiB is held when a row begins, so a row of up to 64 KiB fits without growing the
  // buffer.
  FBuffer.reserve(kFlushSize * 2);
}

// Rows still held are written even when End was never called, as after an exception. The stream
// must therefore outlive the writer.
TBufferedWriter::~TBufferedWriter() { Flush(); }

TBufferedWriter& TBufferedWriter::operator<<(std::string_view AText) {
  FBuffer.append(AText);
  return *this;
}

void TBufferedWriter::RowEnd() {
  // Appending never writes to the stream by itself, so even a row longer than the limit stays in
  // memory until it is whole.
  if (FBuffer.size() >= kFlushSize) Flush();
}

void TBufferedWriter::Flush() {
  // Only passes the text on; the stream itself is not flushed, so a caller that wants to see a
  // failed write must flush the stream and test it.
  FOut.write(FBuffer.data(), static_cast<std::streamsize>(FBuffer.size()));
  FBuffer.clear();
}

TScanResultWriter::TScanResultWriter(std::ostream& AOut, TOutputFormat AFormat)
    : FOut(AOut), FFormat(AFormat) {
  if (FFormat == TOutputFormat::Csv) {
    WriteCsvHeader(FOut);
  } else if (FFormat == TOutputFormat::Json) {
    FOut << "{\"rows\":[";
  }
}

void TScanResultWriter::Row(const TTreeNodeRec& ARow) {
  // Counts from 0 and serves both as the row's number and as the test for the first json row.
  const size_t index = FRows++;
  switch (FFormat) {
    case TOutputFormat::Text:
      WriteTextRow(FOut, ARow, index);
      break;
    case TOutputFormat::Csv:
      WriteCsvRow(FOut, ARow, index);
      break;
    case TOutputFormat::Json:
      WriteJsonRow(FOut, ARow, index);
      break;
  }
  FOut.RowEnd();
}

void TScanResultWriter::End(const TStatRec& AStat) {
  switch (FFormat) {
    case TOutputFormat::Text:
      FOut << GetStatSizeText(AStat) << "\n" << GetStatCountsText(AStat) << "\n";
      break;
    case TOutputFormat::Csv:
      break;  // rows only, so that every line after the header is a row
    case TOutputFormat::Json:
      // Also right without rows: the array opened at construction is then closed empty.
      FOut << "\n],\n";
      WriteJsonTotals(FOut, AStat);
      break;
  }
  FOut.Flush();
}

void WriteScanResult(std::ostream& AOut, const std::vector<TTreeNodeRec>& ARows,
                     const TStatRec& AStat, TOutputFormat AFormat) {
  // The rows are written in the order given; a caller that wants them sorted calls SortRows first.
  TScanResultWriter writer(AOut, AFormat);
  for (const TTreeNodeRec& row : ARows) writer.Row(row);
  writer.End(AStat);
}
