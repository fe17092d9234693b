// Salvages the records of a tile database file with libdb, as db5.3_dump -r does (-R when
// aggressive), and hands them on as bytes without any text between programs. A file
// that passes DB->verify is a sound B-tree: it is read with a cursor, which yields the
// same records as libdb's salvage about fifty times faster. Any other file, and every
// file when aggressive, goes through DB->verify with DB_SALVAGE (and DB_AGGRESSIVE); the
// text libdb prints is read back inside this process. libdb's messages are dropped.
// Thread rule: calls may run on several threads at once; each uses its own handles.
#pragma once

#include <cstdint>
#include <string>

#include "t_SalvagedRecord.h"

struct TSalvageOutcome {
  int Code = 0;              // libdb's return code; records handed on before a failure stand
  bool UsedSalvage = false;  // libdb's salvage was run: the file is no sound B-tree, or aggressive
  int64_t Unreadable = 0;    // records whose printed text could not be read back
};

// Returns how the salvage went; every record found is handed to AOnRecord first, in the
// order libdb yields them. An exception raised by AOnRecord ends the salvage and goes on
// to the caller.
TSalvageOutcome SalvageRecords(const std::string& AFileName, bool AAggressive,
                               const TOnSalvagedRecord& AOnRecord);
