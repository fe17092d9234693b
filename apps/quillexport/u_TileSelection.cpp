/*
 * Works out the box of each zoom level once, so that testing a position takes only comparisons.
 */
#include "u_TileSelection.h"

TTileSelection::TTileSelection(const TExportOptions& AOptions)
    : FZoom(AOptions.Zoom), FBoxed(AOptions.Bbox.has_value()), FVersion(AOptions.Version) {
  if (!FBoxed) return;
  const TTileRect& box = *AOptions.Bbox;
  for (int zoom = FZoom.Min; zoom <= FZoom.Max; ++zoom) {
    // Columns 2 to 3 at the lowest level become 8 to 15 two levels deeper: 2 << 2, and ((3 + 1) <<
    // 2) - 1.
    const int shift = zoom - FZoom.Min;
    FRects[static_cast<size_t>(zoom)] = {box.XMin << shift, box.YMin << shift,
                                         ((box.XMax + 1) << shift) - 1,
                                         ((box.YMax + 1) << shift) - 1};
  }
}

bool TTileSelection::TakesPosition(const TTilePosition& APosition) const {
  // Comes first, since FRects is filled only for the levels asked.
  if (!TakesZoom(APosition.Zoom)) return false;
  if (!FBoxed) return true;
  const TTileRect& rect = FRects[APosition.Zoom];
  return APosition.Column >= rect.XMin && APosition.Column <= rect.XMax &&
         APosition.Row >= rect.YMin && APosition.Row <= rect.YMax;
}
