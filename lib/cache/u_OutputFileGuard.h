// The rule for a file a program truncates on request (quillverify's trace, quillrepair's
// report): it may not be the verification database or a tile file.
#pragma once

#include <string>

// Returns why AFile may not be written, "" when it may: writing it replaces its bytes, so
// it may be neither the database ADbFileName (nor its journal, WAL or shared-memory file)
// nor a tile file or a ".bad" file, by whichever name (links followed). AWhat names the
// file in the message, e.g. "trace file".
std::string RefusedOutputFile(const std::string& AFile, const std::string& ADbFileName,
                              const std::string& AWhat);
