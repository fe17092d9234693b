// Salvages the records of a tile database file, as db5.3_dump -r does (-R when
// aggressive), and hands them on as bytes without any text between programs. A file
// that passes DB->verify is a sound B-tree: it is read with a cursor, which yields the
// same records as libdb's salvage about fifty times faster. A damaged file of plain
// B-tree pages has its pages read by SalvagePages, which finds the records libdb's
// salvage finds, again many times faster. Any other file, and every file when
// aggressive, goes through DB->verify with DB_SALVAGE (and DB_AGGRESSIVE); the text libdb
// prints is read back inside this process. libdb's messages are dropped.
// Thread rule: calls may run on several threads at once; each uses its own handles.
#pragma once

#include <string>

#include "t_SalvagedRecord.h"

// Returns how the salvage went; every record found is handed to AOnRecord first, in the
// order salvage yields them, and the key of every record whose value is lost to AOnLost.
// An exception raised by either ends the salvage and goes on to the caller. ASkipVerify
// leaves out the DB->verify that picks the cursor, for a file on which it crashed.
TSalvageOutcome SalvageRecords(const std::string& AFileName, bool AAggressive, bool ASkipVerify,
                               const TOnSalvagedRecord& AOnRecord, const TOnLostRecord& AOnLost);
