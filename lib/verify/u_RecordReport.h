// The report of bad records (quillverify's and quillrepair's --report FILE): a CSV file
// with the header "File,Key,Reason" and one row per bad record whose tile key is known:
// the file relative to the cache root, the key in lower-case hexadecimal as a dump
// writes it, and the check's message. It lists the tiles to fetch again.
#pragma once

#include <string>
#include <vector>

#include "u_BadRecords.h"
#include "u_CsvReport.h"

class TRecordReport : public TCsvReport {
 public:
  // AProgram names the program in the report's temporary file, e.g. "quillrepair".
  explicit TRecordReport(std::string AProgram)
      : TCsvReport(std::move(AProgram), "File,Key,Reason") {}

  // Adds the rows of one file.
  void Add(const std::string& ARelativeFile, const std::vector<TBadRecord>& ARecords);
};
