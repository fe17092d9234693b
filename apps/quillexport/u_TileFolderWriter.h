// Writes the tiles as files OUT/<zoom>/<column>/<row>.<ext>, rows from the north (XYZ),
// the extension from the tile's image type. Each file is written whole: into a
// temporary file beside it (NAME.quillexport-incomplete-XXXXXX) that is renamed over
// it; Finish syncs the file system they are on once. A file of another extension that
// a tile written before left at the position is removed. Files already in OUT that the
// export does not write stay.
#pragma once

#include <string>
#include <unordered_set>

#include "u_TileSink.h"

class TTileFolderWriter final : public ITileSink {
 public:
  // Makes OUT when it is missing; raises EInOutError when it cannot.
  explicit TTileFolderWriter(const std::string& AOut);

  // The handle is unused (0).
  int64_t Put(const TTilePosition& APosition, TTileImageType AType, std::string_view ABody,
              const TChosenTile* AReplaced) override;
  void Finish(const TExportTally& ATally) override;

 private:
  // Returns the folder OUT/<zoom>/<column>/, made when it is missing.
  std::string ColumnFolder(const TTilePosition& APosition);

  const std::string FOut;  // with its trailing "/"
  std::unordered_set<std::string> FMade;
};
