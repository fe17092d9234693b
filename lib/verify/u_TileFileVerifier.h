// Verifies one tile file with libdb: DB->verify, read-only and without an environment;
// in deep mode the records of ".sdb" and ".sdbv" files are then read with a cursor and
// each is put through quillscrub's record checks, and with the content checks the
// records of every tile file also through those (u_RecordChecks.h). Nothing is printed:
// libdb's messages are dropped, the outcome carries its return code.
// Thread rule: one verifier may serve several threads at once; each call uses its own
// DB handles.
#pragma once

#include <string>

#include "u_BadRecords.h"
#include "u_RecordChecks.h"
#include "u_VerifyOutcome.h"

// How far a verification goes beyond DB->verify.
struct TVerifyChecks {
  bool Deep = false;     // the record checks
  bool Content = false;  // the record checks and the content checks
  bool ListBad = false;  // the bad records' keys and reasons go with the outcome
};

class TTileFileVerifier {
 public:
  explicit TTileFileVerifier(const TVerifyChecks& AChecks) : FChecks(AChecks) {}

  // Returns vsOK with 0 when the file passes; vsError with libdb's return code
  // (LibdbResult) when its verification (or, with record checks, reading its records)
  // fails; with record checks vsError with the number of records that fail them
  // (BadRecordsResult). AReadFrom, when given, is where the file is read (e.g. the path
  // of a descriptor that holds it open); AFileName's extension still decides on the
  // checks. With ListBad and ABad, the bad records with a tile key go to ABad. A failure
  // of a check itself (e.g. an exhausted memory) is raised, not counted.
  TVerifyOutcome Verify(const std::string& AFileName, const std::string& AReadFrom = "",
                        TBadRecordList* ABad = nullptr) const;

 private:
  TVerifyChecks FChecks;
};

// Returns the outcome of DB->verify on the file and of AChecks on every record, as Verify
// does, whatever the file's name; the bad records with a tile key go to ABad when given.
TVerifyOutcome VerifyTileDatabase(const std::string& AFileName, const TRecordChecks& AChecks,
                                  TBadRecordList* ABad = nullptr);
