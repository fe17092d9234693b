/*
 * Sorts each record of a page into exported, left out or dropped, and picks among the tiles of one
 * position while they arrive. A tile that wins is written at once, so a better one coming later
 * makes the sink replace the earlier.
 */
#include "u_TileExport.h"

#include "u_HexText.h"

namespace {

enum class TFate { Export, LeaveOut, Drop };

struct TTriage {
  TFate Fate = TFate::Export;
  std::string Reason;  // of a record dropped
};

// Every record goes through here once: what decides whether it is exported.
TTriage Triage(const TTileRecord& ARecord, const TTileSelection& ASelection) {
  // The order of the checks decides what counts as dropped: a failed record, or a tile off the
  // grid, is dropped whatever the options ask, but a tile without a body only when they ask for
  // it.
  if (ARecord.Failure) return {TFate::Drop, ARecord.Failure->Message};
  if (ARecord.IsMeta) return {TFate::LeaveOut, ""};
  const TTilePosition& at = ARecord.Position;
  if (!ARecord.IsInGrid()) {
    return {TFate::Drop, "Tile " + std::to_string(at.Zoom) + "/" + std::to_string(at.Column) + "/" +
                             std::to_string(at.Row) + " lies outside its zoom level's grid"};
  }
  if (!ASelection.TakesPosition(at) || !ASelection.TakesVersion(ARecord))
    return {TFate::LeaveOut, ""};
  if (!ARecord.HasBody) return {TFate::Drop, "Tile without a body"};
  return {};
}

}  // namespace

void TTileExport::Take(uint32_t AFile, const std::string& ARelativeFile,
                       const TTileRecordsReply& APage) {
  for (const TTileRecord& record : APage.Records) {
    const TTriage triage = Triage(record, FSelection);
    if (triage.Fate == TFate::Export) {
      Export(AFile, record);
    } else if (triage.Fate == TFate::Drop) {
      ++FDropped;
      // The report names the tiles to fetch again: those with a tile key.
      if (record.Key.size() == 8 || record.Key.size() == 10) {
        const auto* key = reinterpret_cast<const uint8_t*>(record.Key.data());
        FReport.Add(ARelativeFile, {TBadRecord{BytesToHex(key, record.Key.size()), triage.Reason}});
      }
    }
  }
}

void TTileExport::Export(uint32_t AFile, const TTileRecord& ATile) {
  TChosenTile tile{ATile.Date, ATile.Version, AFile, ImageTypeOf(ATile.Body()), 0};
  bool isNew = false;
  TChosenTile* chosen = FChoice.Offer(ATile.Position, tile, isNew);
  if (!chosen) return;
  // Until the assignment at the end, *chosen still describes the replaced tile, whose handle or
  // type the sink and the tally need.
  tile.Handle = FSink.Put(ATile.Position, tile.Type, ATile.Body(), isNew ? nullptr : chosen);
  if (isNew) {
    FTally.Add(ATile.Position, tile.Type);
  } else {
    FTally.Replace(chosen->Type, tile.Type);
  }
  *chosen = tile;
}
