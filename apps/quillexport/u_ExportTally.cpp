/*
 * Keeps running figures of the exported tiles and derives the metadata texts from them when asked.
 * Add and Replace keep the counts per image type, and Add also widens the rectangle of the tile's
 * zoom level. Zooms and Bounds work from the rectangles, Majority and Mixture from the type
 * counts, so no list of tiles is needed.
 */
#include "u_ExportTally.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace {

// The longitude of the western edge of column AColumn: 2^AZoom columns share 360 degrees from -180
// on, so column 3 of level 2 begins at 3 / 4 * 360 - 180 = 90.
double Longitude(int64_t AColumn, int AZoom) {
  return static_cast<double>(AColumn) / std::ldexp(1.0, AZoom) * 360.0 - 180.0;
}

// The latitude of the northern edge of row ARow.
double Latitude(int64_t ARow, int AZoom) {
  // The inverse Mercator projection: y falls from pi at row 0 to -pi at row 2^AZoom, which gives
  // latitudes of about 85.05 and -85.05. Row 1 of level 1 gives y = 0, the equator.
  const double y =
      std::numbers::pi * (1.0 - 2.0 * static_cast<double>(ARow) / std::ldexp(1.0, AZoom));
  return std::atan(std::sinh(y)) * 180.0 / std::numbers::pi;
}

// Returns the shortest text that reads back as AValue.
std::string NumberText(double AValue) {
  // The shortest form of a double takes at most 24 characters, so to_chars cannot run out of room
  // and ec needs no test.
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, AValue);
  return std::string(text, end);
}

}  // namespace

void TExportTally::Add(const TTilePosition& APosition, TTileImageType AType) {
  ++FTiles;
  ++FTypes[static_cast<size_t>(AType)];
  std::optional<TTileRect>& rect = FRects[APosition.Zoom];
  const int64_t x = APosition.Column, y = APosition.Row;
  if (!rect) {
    // The first tile of a zoom level is both corners of its rectangle; later ones only widen it.
    rect = TTileRect{x, y, x, y};
    return;
  }
  rect->XMin = std::min(rect->XMin, x);
  rect->YMin = std::min(rect->YMin, y);
  rect->XMax = std::max(rect->XMax, x);
  rect->YMax = std::max(rect->YMax, y);
}

// The total and the rectangles stay as they are, because Add has already counted the position.
void TExportTally::Replace(TTileImageType AOld, TTileImageType ANew) {
  --FTypes[static_cast<size_t>(AOld)];
  ++FTypes[static_cast<size_t>(ANew)];
}

std::optional<TZoomRange> TExportTally::Zooms() const {
  std::optional<TZoomRange> zooms;
  for (int zoom = 0; zoom <= kMaxExportZoom; ++zoom) {
    if (!FRects[static_cast<size_t>(zoom)]) continue;
    // The levels come in rising order, so the first one found sets Min and each later one moves
    // Max. Gaps do not show: tiles of levels 3 and 7 give 3 to 7.
    if (!zooms) zooms = TZoomRange{zoom, zoom};
    zooms->Max = zoom;
  }
  return zooms;
}

TTileImageType TExportTally::Majority() const {
  return static_cast<TTileImageType>(std::max_element(FTypes.begin(), FTypes.end()) -
                                     FTypes.begin());
}

std::string TExportTally::Mixture() const {
  if (std::count_if(FTypes.begin(), FTypes.end(), [](int64_t ACount) { return ACount > 0; }) < 2)
    return "";
  std::string text;
  for (int type = 0; type < kImageTypeCount; ++type) {
    if (FTypes[static_cast<size_t>(type)] == 0) continue;
    text += (text.empty() ? "" : ", ") + std::to_string(FTypes[static_cast<size_t>(type)]) + " " +
            MbtilesFormat(static_cast<TTileImageType>(type));
  }
  return text;
}

std::string TExportTally::Bounds() const {
  std::optional<std::array<double, 4>> bounds;  // west, south, east, north
  for (int zoom = 0; zoom <= kMaxExportZoom; ++zoom) {
    const std::optional<TTileRect>& rect = FRects[static_cast<size_t>(zoom)];
    if (!rect) continue;
    // Rows count southwards and both helpers give a tile's north or west edge, so the south and
    // east edges are those of the next row and column. Tile 0,0 of level 1 spans -180 to 0 in
    // longitude and has its south edge at latitude 0.
    const std::array<double, 4> edges = {
        Longitude(rect->XMin, zoom), Latitude(rect->YMax + 1, zoom),
        Longitude(rect->XMax + 1, zoom), Latitude(rect->YMin, zoom)};
    if (!bounds) bounds = edges;
    (*bounds)[0] = std::min((*bounds)[0], edges[0]);
    (*bounds)[1] = std::min((*bounds)[1], edges[1]);
    (*bounds)[2] = std::max((*bounds)[2], edges[2]);
    (*bounds)[3] = std::max((*bounds)[3], edges[3]);
  }
  if (!bounds) return "";
  return NumberText((*bounds)[0]) + "," + NumberText((*bounds)[1]) + "," +
         NumberText((*bounds)[2]) + "," + NumberText((*bounds)[3]);
}
