// Writes an MBTiles file whole: the tiles go into a new SQLite database in a temporary
// file beside OUT (OUT.quillexport-incomplete-XXXXXX) with the index on (zoom_level,
// tile_column, tile_row), in one transaction without a journal, with large pages;
// Finish adds the metadata rows, syncs the file and renames it over OUT. Rows are counted
// from the south (TMS). Destroyed unfinished, it removes the temporary file and OUT
// stays as it was.
#pragma once

#include <string>

#include "SQLite3Handler.h"
#include "u_FileReplacement.h"
#include "u_TileSink.h"

class TMbtilesWriter final : public ITileSink {
 public:
  // AName is the metadata's name. Raises EInOutError when the temporary file cannot be
  // made, ESQLite3Exception when the database cannot.
  TMbtilesWriter(const std::string& AOut, std::string AName);
  ~TMbtilesWriter() override;
  TMbtilesWriter(const TMbtilesWriter&) = delete;
  TMbtilesWriter& operator=(const TMbtilesWriter&) = delete;

  // The handle is the tile's row id.
  int64_t Put(const TTilePosition& APosition, TTileImageType AType, std::string_view ABody,
              const TChosenTile* AReplaced) override;
  void Finish(const TExportTally& ATally) override;

 private:
  void AddMetadata(const std::string& AName, const std::string& AValue);
  void StartWriteback();
  void CloseDatabase();

  const std::string FOut;
  const std::string FName;
  TFileReplacement FFile;
  TSQLite3DbHandler FDb;
  TSQLite3StmtData FInsert;
  TSQLite3StmtData FUpdate;
  TSQLite3StmtData FMetadata;
  size_t FNotWrittenBack = 0;  // tile bytes put since the writeback last started
};
