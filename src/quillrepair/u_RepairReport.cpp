/*
 * Gathers the dropped records as CSV lines in memory, one line of file, key and reason for each,
 * and writes them out in one go; CheckWritable lets a caller test the target folder beforehand.
 */
#include "u_RepairReport.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "u_Exceptions.h"
#include "u_FilePlacement.h"
#include "u_QuillScanOutput.h"

void TRepairReport::Add(const std::string& ARelativeFile,
                        const std::vector<TDroppedRecord>& ADropped) {
  const std::string file = CsvField(ARelativeFile);
  for (const TDroppedRecord& record : ADropped) {
    FText += file + "," + record.KeyHex + "," + CsvField(record.Reason) + "\n";
  }
}

void TRepairReport::CheckWritable(const std::string& AFileName) {
  const size_t slash = AFileName.rfind('/');
  // The slash is kept, so "/r.csv" tests "/" and "out/r.csv" tests "out/"; a bare name tests the
  // current folder.
  const std::string folder = slash == std::string::npos ? "." : AFileName.substr(0, slash + 1);
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    throw EInOutError("cannot write the report " + AFileName + ": " + std::strerror(errno));
  }
}

void TRepairReport::Write(const std::string& AFileName) const { WriteFileWhole(AFileName, FText); }
