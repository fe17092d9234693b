// The report of a run (--report FILE): a CSV file with the header "File,Key,Reason" and
// one row per dropped record whose tile key is known: the file relative to the cache
// root, the key in lower-case hexadecimal as a dump writes it, and the record check's
// message. It lists the tiles to fetch again.
#pragma once

#include <string>
#include <vector>

#include "u_RepairOutcome.h"

class TRepairReport {
 public:
  // Adds the rows of one file.
  void Add(const std::string& ARelativeFile, const std::vector<TDroppedRecord>& ADropped);
  // Returns the whole CSV text.
  const std::string& Text() const { return FText; }
  // Raises EInOutError when no file can be made as AFileName (its folder, or that of the
  // file a link leads to, is missing or not writable; a device or named pipe is not
  // writable), so that a run can say so before it repairs anything.
  static void CheckWritable(const std::string& AFileName);
  // Writes the text to AFileName whole (temporary file, sync, rename); raises EInOutError.
  void Write(const std::string& AFileName) const;

 private:
  std::string FText = "File,Key,Reason\n";
};
