// Verifies one tile file with libdb: DB->verify, read-only and without an environment;
// in deep mode the records of ".sdb" and ".sdbv" files are then read with a cursor and
// each is put through quillscrub's record checks. Nothing is printed: libdb's messages
// are dropped, the outcome carries its return code.
// Thread rule: one verifier may serve several threads at once; each call uses its own
// DB handles.
#pragma once

#include <string>

#include "u_VerifyOutcome.h"

class TTileFileVerifier {
 public:
  explicit TTileFileVerifier(bool ADeep) : FDeep(ADeep) {}

  // Returns vsOK with 0 when the file passes; vsError with libdb's return code when its
  // verification (or, in deep mode, reading its records) fails; in deep mode vsError with
  // the number of records that fail the record checks. AReadFrom, when given, is where
  // the file is read (e.g. the path of a descriptor that holds it open); AFileName's
  // extension still decides on the record checks. A failure of the record check itself
  // (e.g. an exhausted memory) is raised, not counted.
  TVerifyOutcome Verify(const std::string& AFileName, const std::string& AReadFrom = "") const;

 private:
  bool FDeep;
};

// Returns the outcome of DB->verify on the file and, with ACheckRecords, of the record
// checks on every record, as Verify does, whatever the file's name.
TVerifyOutcome VerifyTileDatabase(const std::string& AFileName, bool ACheckRecords);

// Returns whether AFileName has one of the extensions whose records the deep mode checks
// (".sdb", ".sdbv", any letter case).
bool HasCheckedRecords(const std::string& AFileName);
