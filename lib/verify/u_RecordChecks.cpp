/*
 * Chooses the checks for a file by its extension and runs them on one record at a time.
 * RecordChecksOf makes the choice once, and RecordFault applies it, stopping at the first fault.
 */
#include "u_RecordChecks.h"

#include "u_BerkeleyDBKey.h"
#include "u_BerkeleyDBTools.h"
#include "u_RecordCheck.h"

namespace {

// The kind of tiles that a tile file of AType holds; none for a file of no tile type.
std::optional<TTileFileKind> TileFileKindOf(TBerkeleyDBFileType AType) {
  switch (AType) {
    case ftSDB:
    case ftSDBv:
      return TTileFileKind::Tiles;
    case ftTNE:
    case ftTNEv:
      return TTileFileKind::TileNotExists;
    case ftUnk:
      break;
  }
  return std::nullopt;
}

}  // namespace

bool HasCheckedRecords(const std::string& AFileName) {
  const TBerkeleyDBFileType type = FileTypeOfName(AFileName);
  return type == ftSDB || type == ftSDBv;
}

TRecordChecks RecordChecksOf(const std::string& AFileName, bool ARecords, bool AContent) {
  if (AContent) {
    // A file of no tile type falls through to the last return and gets no checks, even when
    // content checks were asked for.
    if (const std::optional<TTileFileKind> kind = TileFileKindOf(FileTypeOfName(AFileName)))
      return {true, kind};
  }
  return {ARecords && HasCheckedRecords(AFileName), std::nullopt};
}

std::optional<TCaughtError> RecordFault(const TRecordChecks& AChecks, const uint8_t* AKey,
                                        int32_t AKeySize, const uint8_t* AValue,
                                        int32_t AValueSize) {
  if (!AChecks.Records && !AChecks.Content) return std::nullopt;
  // Runs for Content alone too, and must come first: CheckTileValueContent requires a value that
  // has passed it.
  if (std::optional<TCaughtError> fault = CheckRecordData(AKey, AKeySize, AValue, AValueSize))
    return fault;
  // A meta record holds no tile, so it has no body to decode.
  if (!AChecks.Content || IsMetaKeyData(AKey, AKeySize)) return std::nullopt;
  TTileContentVerdict verdict = CheckTileValueContent(AValue, AValueSize, *AChecks.Content);
  if (verdict.Passes()) return std::nullopt;
  return TCaughtError{kTileContentFaultKind, std::move(verdict.Reason)};
}
