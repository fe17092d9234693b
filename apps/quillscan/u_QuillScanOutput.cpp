#include "u_QuillScanOutput.h"

#include <algorithm>
#include <cstdio>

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

void WriteJsonTotals(TBufferedWriter& AOut, const TStatRec& AStat) {
  const std::pair<const char*, int64_t> counts[] = {
      {"Size", AStat.FSize},    {"Total", AStat.FCountTotal}, {"Ok", AStat.FCountOk},
      {"Err", AStat.FCountErr}, {"Bad", AStat.FCountBad},     {"Unk", AStat.FCountUnk},
  };
  AOut << "\"totals\":{\"SizeText\":" << JsonString(GetStatSizeText(AStat))
       << ",\"CountsText\":" << JsonString(GetStatCountsText(AStat));
  for (const auto& [name, value] : counts) {
    AOut << ",\"" << name << "\":" << std::to_string(value);
  }
  AOut << "}}\n";
}

}  // namespace

void SortRows(std::vector<TTreeNodeRec>& ARows, int AColumn, bool ADescending) {
  if (AColumn < 0) return;
  std::stable_sort(ARows.begin(), ARows.end(), [=](const TTreeNodeRec& A, const TTreeNodeRec& B) {
    const int result = CompareFileListRows(A, B, AColumn);
    return ADescending ? result > 0 : result < 0;
  });
}

TBufferedWriter::TBufferedWriter(std::ostream& AOut) : FOut(AOut) {
  FBuffer.reserve(kFlushSize * 2);
}

TBufferedWriter::~TBufferedWriter() { Flush(); }

TBufferedWriter& TBufferedWriter::operator<<(std::string_view AText) {
  FBuffer.append(AText);
  if (FBuffer.size() >= kFlushSize) Flush();
  return *this;
}

void TBufferedWriter::Flush() {
  FOut.write(FBuffer.data(), static_cast<std::streamsize>(FBuffer.size()));
  FBuffer.clear();
}

TScanResultWriter::TScanResultWriter(std::ostream& AOut, TOutputFormat AFormat)
    : FOut(AOut), FFormat(AFormat) {
  if (FFormat == TOutputFormat::Csv) {
    for (int column = 0; column < kFileListColumnCount; ++column) {
      FOut << kFileListColumnNames[column] << (column + 1 < kFileListColumnCount ? "," : "\n");
    }
  } else if (FFormat == TOutputFormat::Json) {
    FOut << "{\"rows\":[";
  }
}

void TScanResultWriter::Row(const TTreeNodeRec& ARow) {
  const size_t index = FRows++;
  if (FFormat == TOutputFormat::Json) FOut << (index == 0 ? "\n{" : ",\n{");
  for (int column = 0; column < kFileListColumnCount; ++column) {
    const std::string cell = Cell(ARow, column, index);
    const bool last = column + 1 == kFileListColumnCount;
    switch (FFormat) {
      case TOutputFormat::Text:
        FOut << cell << (last ? "\n" : "\t");
        break;
      case TOutputFormat::Csv:
        WriteCsvField(FOut, cell);
        FOut << (last ? "\n" : ",");
        break;
      case TOutputFormat::Json:
        FOut << (column == 0 ? "" : ",") << JsonString(kFileListColumnNames[column]) << ":"
             << JsonString(cell);
        break;
    }
  }
  if (FFormat == TOutputFormat::Json) FOut << "}";
}

void TScanResultWriter::End(const TStatRec& AStat) {
  switch (FFormat) {
    case TOutputFormat::Text:
      FOut << GetStatSizeText(AStat) << "\n" << GetStatCountsText(AStat) << "\n";
      break;
    case TOutputFormat::Csv:
      break;  // rows only, so that every line after the header is a row
    case TOutputFormat::Json:
      FOut << "\n],\n";
      WriteJsonTotals(FOut, AStat);
      break;
  }
  FOut.Flush();
}

void WriteScanResult(std::ostream& AOut, const std::vector<TTreeNodeRec>& ARows,
                     const TStatRec& AStat, TOutputFormat AFormat) {
  TScanResultWriter writer(AOut, AFormat);
  for (const TTreeNodeRec& row : ARows) writer.Row(row);
  writer.End(AStat);
}
