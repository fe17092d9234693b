#include "u_RecordReport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "u_CsvJsonText.h"
#include "u_Exceptions.h"
#include "u_FileReplacement.h"
#include "u_FileSystem.h"

void TRecordReport::Add(const std::string& ARelativeFile, const std::vector<TBadRecord>& ARecords) {
  const std::string file = CsvField(ARelativeFile);
  for (const TBadRecord& record : ARecords) {
    FText += file + "," + record.KeyHex + "," + CsvField(record.Reason) + "\n";
  }
}

void TRecordReport::CheckWritable(const std::string& AFileName) {
  // Written where a link leads; a device or named pipe as it is, else by a new file in
  // its folder.
  const std::string target = ReplacedPath(AFileName);
  struct stat state;
  const bool direct =
      !target.empty() && stat(target.c_str(), &state) == 0 && !S_ISREG(state.st_mode);
  const size_t slash = target.rfind('/');
  const std::string checked = direct                       ? target
                              : slash == std::string::npos ? "."
                                                           : target.substr(0, slash + 1);
  if (target.empty() || access(checked.c_str(), direct ? W_OK : W_OK | X_OK) != 0) {
    throw EInOutError("cannot write the report " + AFileName + ": " + std::strerror(errno));
  }
}

void TRecordReport::Write(const std::string& AFileName) const {
  WriteFileWhole(AFileName, FText, "." + FProgram + "-incomplete-");
}
