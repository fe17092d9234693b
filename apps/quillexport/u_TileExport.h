// What becomes of every record a run reads. A record that fails its checks, lies
// outside its zoom level's grid or holds no body is dropped: counted and, with a tile
// key, put in the report. A meta record, or a tile the options do not ask for, is left out. Every
// other tile is offered to the choice at its position, and the one chosen goes to the sink.
#pragma once

#include <cstdint>
#include <string>

#include "u_RecordReport.h"
#include "u_TileChoice.h"
#include "u_TileRecordsJob.h"
#include "u_TileSelection.h"
#include "u_TileSink.h"

class TTileExport {
 public:
  // REQUIRES: the arguments outlive the object.
  TTileExport(const TTileSelection& ASelection, ITileSink& ASink, TRecordReport& AReport)
      : FSelection(ASelection), FSink(ASink), FReport(AReport) {}

  // Takes a page of the file AFile (its index in path order), ARelativeFile its name in
  // the report. Raises what the sink raises.
  void Take(uint32_t AFile, const std::string& ARelativeFile, const TTileRecordsReply& APage);

  int64_t Dropped() const { return FDropped; }
  const TExportTally& Tally() const { return FTally; }

 private:
  void Export(uint32_t AFile, const TTileRecord& ATile);

  const TTileSelection& FSelection;
  ITileSink& FSink;
  TRecordReport& FReport;
  TTileChoice FChoice;
  TExportTally FTally;
  int64_t FDropped = 0;
};
