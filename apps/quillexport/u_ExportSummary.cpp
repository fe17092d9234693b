/*
 * Builds the closing line of a run from its counts; a single zoom level is written as a range too,
 * so tiles of level 5 alone give "(zoom 5-5)".
 */
#include "u_ExportSummary.h"

#include <string>

std::string FormatExportSummary(const TExportCounts& ACounts) {
  const std::string zooms =
      ACounts.Zooms ? std::to_string(ACounts.Zooms->Min) + "-" + std::to_string(ACounts.Zooms->Max)
                    : std::string("none");
  return "Exported: " + std::to_string(ACounts.Tiles) + " tiles from " +
         std::to_string(ACounts.FilesRead) + " files (zoom " + zooms +
         ") Skipped files: " + std::to_string(ACounts.FilesSkipped) +
         " Dropped records: " + std::to_string(ACounts.Dropped);
}
