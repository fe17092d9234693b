#include "u_RepairReport.h"

#include "u_FilePlacement.h"
#include "u_QuillScanOutput.h"

void TRepairReport::Add(const std::string& ARelativeFile, const std::vector<TDroppedRecord>& ADropped) {
  const std::string file = CsvField(ARelativeFile);
  for (const TDroppedRecord& record : ADropped) {
    FText += file + "," + record.KeyHex + "," + CsvField(record.Reason) + "\n";
  }
}

void TRepairReport::Write(const std::string& AFileName) const { WriteFileWhole(AFileName, FText); }
