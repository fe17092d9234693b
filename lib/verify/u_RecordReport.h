// The report of bad records (quillverify's and quillrepair's --report FILE): a CSV file
// with the header "File,Key,Reason" and one row per bad record whose tile key is known:
// the file relative to the cache root, the key in lower-case hexadecimal as a dump
// writes it, and the check's message. It lists the tiles to fetch again.
#pragma once

#include <string>
#include <vector>

#include "u_BadRecords.h"

class TRecordReport {
 public:
  // AProgram names the program in the report's temporary file, e.g. "quillrepair".
  explicit TRecordReport(std::string AProgram) : FProgram(std::move(AProgram)) {}

  // Adds the rows of one file.
  void Add(const std::string& ARelativeFile, const std::vector<TBadRecord>& ARecords);
  // Returns the whole CSV text.
  const std::string& Text() const { return FText; }
  // Raises EInOutError when no file can be made as AFileName (its folder, or that of the
  // file a link leads to, is missing or not writable; a device or named pipe is not
  // writable), so that a run can say so before it changes anything.
  static void CheckWritable(const std::string& AFileName);
  // Writes the text to AFileName whole, by way of the temporary file
  // "FILE.PROGRAM-incomplete-XXXXXX" (WriteFileWhole); raises EInOutError.
  void Write(const std::string& AFileName) const;

 private:
  const std::string FProgram;
  std::string FText = "File,Key,Reason\n";
};
