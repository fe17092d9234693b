// The printed result of quillscan: rows ordered by the list's comparison, then written as
// text (tab-separated cells), csv (a header line, quoted where needed) or json (one object
// with "rows" and "totals"). Every format ends with the two status texts.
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

// Writes the rows (numbered in their order) and the totals in AFormat.
void WriteScanResult(std::ostream& AOut, const std::vector<TTreeNodeRec>& ARows,
                     const TStatRec& AStat, TOutputFormat AFormat);

// Returns the field as csv: quoted, with doubled quotes, when it holds a comma, a quote or
// a line break.
std::string CsvField(std::string_view AText);
// Returns the text as a json string with its quotes; bytes that are not UTF-8 are read as
// Windows-1252 so that the result is always valid UTF-8.
std::string JsonString(std::string_view AText);
