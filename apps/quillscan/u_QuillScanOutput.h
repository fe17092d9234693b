// The printed result of quillscan: rows ordered by the list's comparison, then written as
// text (tab-separated cells, then the two status texts), csv (a header line and the rows,
// quoted where needed; no totals) or json (one object with "rows" and "totals"). Csv and
// json rows hold the size in bytes (SizeBytes) beside the size's text; json rows also the
// stored result (Result) and what the status means (Reason).
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "t_CacheScan.h"
#include "u_QuillScanOptions.h"

// Orders the rows by AColumn (stable: equal rows keep the scan's order); descending
// reverses the comparison. A column below 0 leaves the order as it is.
void SortRows(std::vector<TTreeNodeRec>& ARows, int AColumn, bool ADescending);

// Collects output and hands it to the stream in large pieces, each ending where a row
// ends: a run stopped between two rows leaves no part of a row in the stream.
class TBufferedWriter {
 public:
  explicit TBufferedWriter(std::ostream& AOut);
  ~TBufferedWriter();
  TBufferedWriter(const TBufferedWriter&) = delete;
  TBufferedWriter& operator=(const TBufferedWriter&) = delete;

  TBufferedWriter& operator<<(std::string_view AText);
  // Marks the end of a row; hands the output to the stream once it is large.
  void RowEnd();
  void Flush();

 private:
  static constexpr size_t kFlushSize = 64 * 1024;
  std::ostream& FOut;
  std::string FBuffer;
};

// Writes a scan's result in one format as its rows come: the header at construction, one
// line per row (numbered in their order), then the totals (but for csv), so that rows need
// not be kept.
class TScanResultWriter {
 public:
  TScanResultWriter(std::ostream& AOut, TOutputFormat AFormat);
  void Row(const TTreeNodeRec& ARow);
  // Writes the totals (text and json) and hands everything to the stream.
  void End(const TStatRec& AStat);

 private:
  TBufferedWriter FOut;
  const TOutputFormat FFormat;
  size_t FRows = 0;
};

// Writes the rows (numbered in their order) and, but for csv, the totals in AFormat.
void WriteScanResult(std::ostream& AOut, const std::vector<TTreeNodeRec>& ARows,
                     const TStatRec& AStat, TOutputFormat AFormat);
