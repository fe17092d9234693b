#include "u_RecordReport.h"

#include <cerrno>
#include <cstring>

#include "u_CsvJsonText.h"
#include "u_Exceptions.h"
#include "u_FileReplacement.h"

void TRecordReport::Add(const std::string& ARelativeFile, const std::vector<TBadRecord>& ARecords) {
  const std::string file = CsvField(ARelativeFile);
  for (const TBadRecord& record : ARecords) {
    FText += file + "," + record.KeyHex + "," + CsvField(record.Reason) + "\n";
  }
}

void TRecordReport::CheckWritable(const std::string& AFileName) {
  if (!CanWriteWhole(AFileName)) {
    throw EInOutError("cannot write the report " + AFileName + ": " + std::strerror(errno));
  }
}

void TRecordReport::Write(const std::string& AFileName) const {
  WriteFileWhole(AFileName, FText, "." + FProgram + "-incomplete-");
}
