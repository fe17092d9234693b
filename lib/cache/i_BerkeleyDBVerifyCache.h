// IBerkeleyDBVerifyCache: per-tile-file verification records. The verify store keeps them
// in SQLite; the verify cache front wraps a store with tracing and timing and never raises.
// AFileName is always the full path of a tile file, in any letter case.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "t_BerkeleyDB.h"
#include "u_DateTime.h"
#include "u_FileSystem.h"

// What Read reports about one tile file; times are local date-times.
struct TBerkeleyDBFileInfoRec {
  int64_t ID = 0;
  int64_t Size = 0;
  TDateTime CreationTime = 0;
  TDateTime LastWriteTime = 0;
  TBerkeleyDBVerifyStatus VerifyStatus = vsNone;
  int32_t VerifyResult = 0;
  TDateTime VerifyTime = 0;
};

// What ReadWithStatus reports about one tile file: the recorded outcome, its time a file
// time, so that a scan converts to local time only what it shows.
struct TBerkeleyDBFileOutcomeRec {
  int64_t ID = 0;
  TBerkeleyDBVerifyStatus VerifyStatus = vsNone;
  int32_t VerifyResult = 0;
  int64_t VerifyTime = 0;
};

// A tile file's size and times (file times) as a caller saw them, for the forms of Add and
// UpdateFull that store what was verified instead of reading the file again.
struct TBerkeleyDBFileState {
  int64_t Size = 0;
  int64_t CreationTime = 0;
  int64_t LastWriteTime = 0;
};

// How a verify cache opens its database.
enum TVerifyCacheOpenMode {
  omWrite,          // read-write, made when missing: the programs that record outcomes
  omRead,           // read-write where the process can write, else read-only; made when
                    // missing: the window's scan
  omReadExisting,   // as omRead, but a missing database fails the open, and nothing is
                    // written (a database without the tables has no records): quillscan
  omWriteExisting,  // as omWrite, but a missing database fails the open and is never
                    // made: quillrepair, which only changes records that are there
};

class IBerkeleyDBVerifyCache {
 public:
  virtual ~IBerkeleyDBVerifyCache() = default;
  // Returns the new record's id, 0 when no record was added.
  virtual int64_t Add(const std::string& AFileName, TBerkeleyDBVerifyStatus AVerifyStatus,
                      int32_t AVerifyResult) = 0;
  // Returns whether a record was deleted.
  virtual bool Delete(int64_t AID) = 0;
  // Returns whether the file has a record; only then are AIsChanged (the file differs from
  // what was recorded, or is gone) and AFileInfo written.
  virtual bool Read(const std::string& AFileName, bool& AIsChanged,
                    TBerkeleyDBFileInfoRec& AFileInfo) = 0;
  // As Read, with the file's status as the caller queried it (nullptr: the file is gone),
  // so that the changed check queries the file no more, and the outcome alone. A name
  // outside the cache layout has no record here; Read fails on it.
  virtual bool ReadWithStatus(const std::string& AFileName, const TFileStatus* AStatus,
                              bool& AIsChanged, TBerkeleyDBFileOutcomeRec& AOutcome) = 0;
  // Returns whether a record was changed.
  virtual bool Update(int64_t AID, TBerkeleyDBVerifyStatus AVerifyStatus,
                      int32_t AVerifyResult) = 0;
  // As Update, and also stores the file's current size and times.
  virtual bool UpdateFull(int64_t AID, const std::string& AFileName,
                          TBerkeleyDBVerifyStatus AVerifyStatus, int32_t AVerifyResult) = 0;
  // Returns whether the database is open.
  virtual bool IsAvailable() = 0;
  // Returns the message of the last call that failed, "" after a call that succeeded, so
  // that a caller can tell "no record" from "lookup failed". The store, which raises,
  // returns "".
  virtual std::string LastError() = 0;
};

using IBerkeleyDBVerifyCachePtr = std::shared_ptr<IBerkeleyDBVerifyCache>;
