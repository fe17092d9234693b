// The checks that the records of a tile file go through after libdb's verification,
// for quillverify's --deep and --content and for quillrepair's record filter: the record
// checks (u_RecordCheck.h) and, with the content checks, those of every tile record's
// body (u_TileContentCheck.h), as a tile of the kind its file holds. Which file's records
// get which checks is decided here alone, by the file's extension.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "u_Exceptions.h"
#include "u_TileContentCheck.h"

// The kind of a fault found by the content checks, which raise nothing.
inline constexpr const char* kTileContentFaultKind = "TileContent";

struct TRecordChecks {
  bool Records = false;  // the record checks
  std::optional<TTileFileKind> Content =
      std::nullopt;  // and the content checks, of tiles of this kind
};

// Returns whether AFileName has one of the extensions whose records the deep mode checks
// (".sdb", ".sdbv", any letter case).
bool HasCheckedRecords(const std::string& AFileName);

// Returns the checks of AFileName's records: with AContent both for every tile file (the
// records of .sdb and .sdbv files as tiles, of .tne and .tnev files as tiles that do not
// exist); else with ARecords the record checks for .sdb and .sdbv files; else none.
TRecordChecks RecordChecksOf(const std::string& AFileName, bool ARecords, bool AContent);

// Returns why the record fails AChecks, none when it passes or AChecks has no checks: the
// record check's fault, else for a tile record (any but the meta records) under the
// content checks the content check's reason, of kind kTileContentFaultKind. Raises only
// when a check itself fails (an exhausted memory), which says nothing about the record.
[[nodiscard]] std::optional<TCaughtError> RecordFault(const TRecordChecks& AChecks,
                                                      const uint8_t* AKey, int32_t AKeySize,
                                                      const uint8_t* AValue, int32_t AValueSize);
