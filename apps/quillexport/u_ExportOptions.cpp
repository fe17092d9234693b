/*
 * Turns the texts of the command line into a TExportOptions. Each Take function parses one value,
 * stores it only when it is valid, and returns "" or the message that says what is needed.
 * ExportOptionReader ties them to the option names in a table. The handlers of --zoom and --bbox
 * also share state: a flag, and the zoom range that sets the highest tile number a rectangle may
 * have.
 */
#include "u_ExportOptions.h"

#include <charconv>
#include <memory>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kDescription =
    "Exports the tiles of a cache, or of the zoom levels and the rectangle asked, to an\n"
    "MBTiles file or a folder of z/x/y files. Every record goes through the record checks\n"
    "and, with --content, the content checks; a record that fails is not exported.";

constexpr int64_t kMaxVersion = 0xFFFE;  // 0xFFFF marks a meta record

// Reads the whole of AText as a number from 0 to AMax.
bool ReadNumber(std::string_view AText, int64_t AMax, int64_t& AValue) {
  // from_chars takes no leading space or plus sign and stops at the first character that does not
  // fit. The test of end thus refuses "5x", and ec refuses an empty text or a number too large for
  // int64_t. A minus sign is read, hence the test against 0.
  const auto [end, ec] = std::from_chars(AText.data(), AText.data() + AText.size(), AValue);
  return ec == std::errc() && end == AText.data() + AText.size() && AValue >= 0 && AValue <= AMax;
}

// Returns the parts of AText between commas.
std::vector<std::string_view> SplitAtCommas(std::string_view AText) {
  std::vector<std::string_view> parts;
  // Empty parts are kept: "" gives one part and "1,,2" gives three, the middle one empty, which
  // ReadNumber then refuses.
  for (size_t at = 0;;) {
    const size_t comma = AText.find(',', at);
    // For the last part comma is npos, and npos - at is still no less than what is left, so substr
    // takes the rest of the text.
    parts.push_back(AText.substr(at, comma - at));
    if (comma == std::string_view::npos) return parts;
    at = comma + 1;
  }
}

std::string TakeZoom(const std::string& AValue, TZoomRange& AZoom) {
  const size_t dash = AValue.find('-');
  int64_t min = 0, max = 0;
  // Without a dash both ends are read from the whole text, so "5" gives 5 to 5, while "3-7" gives
  // 3 to 7. "7-3" fails the test below, and "-3" fails here because the part before its dash is
  // empty.
  const bool read =
      ReadNumber(std::string_view(AValue).substr(0, dash), kMaxExportZoom, min) &&
      ReadNumber(dash == std::string::npos ? std::string_view(AValue)
                                           : std::string_view(AValue).substr(dash + 1),
                 kMaxExportZoom, max);
  if (!read || min > max)
    return "--zoom needs A or A-B, zoom levels from 0 to " + std::to_string(kMaxExportZoom);
  AZoom = {static_cast<int>(min), static_cast<int>(max)};
  return "";
}

std::string TakeBbox(const std::string& AValue, bool AZoomGiven, const TZoomRange& AZoom,
                     std::optional<TTileRect>& ABbox) {
  if (!AZoomGiven) return "--bbox needs --zoom: its tile numbers are of the lowest zoom level";
  // Zoom level n has 2^n columns and rows, so at level 3 the last tile number is 7. The 1 is 64
  // bits wide because the shift goes up to 31.
  const int64_t last = (int64_t{1} << AZoom.Min) - 1;
  const std::vector<std::string_view> parts = SplitAtCommas(AValue);
  // Filled apart from ABbox, which therefore stays untouched when a later part fails. Equal
  // corners are accepted: "3,2,3,2" is the single tile in column 3, row 2.
  TTileRect rect;
  if (parts.size() != 4 || !ReadNumber(parts[0], last, rect.XMin) ||
      !ReadNumber(parts[1], last, rect.YMin) || !ReadNumber(parts[2], last, rect.XMax) ||
      !ReadNumber(parts[3], last, rect.YMax) || rect.XMin > rect.XMax || rect.YMin > rect.YMax) {
    return "--bbox needs XMIN,YMIN,XMAX,YMAX, tile numbers from 0 to " + std::to_string(last) +
           " of zoom level " + std::to_string(AZoom.Min);
  }
  ABbox = rect;
  return "";
}

std::string TakeVersion(const std::string& AValue, std::optional<uint16_t>& AVersion) {
  int64_t version = 0;
  if (AValue == "newest") {
    // Clears the value rather than leaving it alone, so that "newest" also undoes a number stored
    // before.
    AVersion.reset();
  } else if (ReadNumber(AValue, kMaxVersion, version)) {
    // The cast loses nothing, since ReadNumber has held the value to kMaxVersion, which fits in 16
    // bits.
    AVersion = static_cast<uint16_t>(version);
  } else {
    return "--tile-version needs newest or a number from 0 to " + std::to_string(kMaxVersion);
  }
  return "";
}

std::string TakeFormat(const std::string& AValue, TExportFormat& AFormat) {
  if (AValue == "mbtiles") {
    AFormat = TExportFormat::Mbtiles;
  } else if (AValue == "folder") {
    AFormat = TExportFormat::Folder;
  } else {
    return "--format needs mbtiles or folder";
  }
  return "";
}

}  // namespace

TOptionReader ExportOptionReader(TExportOptions& AOptions) {
  // Set when --zoom is taken, which comes before --bbox in the table.
  auto zoomGiven = std::make_shared<bool>(false);
  // The handlers are called after this function has returned. They reach AOptions by reference,
  // and hold zoomGiven through a shared pointer that keeps the flag alive as long as one of them
  // exists.
  return TOptionReader(
      "quillexport", kDescription,
      {ValueOption("--zoom", "A[-B]", "export the zoom levels A to B (default: all)",
                   [&AOptions, zoomGiven](const std::string& AValue) {
                     *zoomGiven = true;
                     return TakeZoom(AValue, AOptions.Zoom);
                   }),
       ValueOption("--bbox", "XMIN,YMIN,XMAX,YMAX",
                   "export only the tiles of this rectangle, in tile numbers\n"
                   "of zoom level A (scaled for the others)",
                   [&AOptions, zoomGiven](const std::string& AValue) {
                     // The zoom range is read when the handler is called, not when the table is
                     // built, so it is the one that --zoom has stored by then.
                     return TakeBbox(AValue, *zoomGiven, AOptions.Zoom, AOptions.Bbox);
                   }),
       ValueOption("--tile-version", "newest|N",
                   "of a versioned file, the newest version of each tile\n"
                   "(default) or version N",
                   [&AOptions](const std::string& AValue) {
                     return TakeVersion(AValue, AOptions.Version);
                   }),
       ValueOption(
           "--format", "mbtiles|folder",
           "write an MBTiles file (default) or a folder of z/x/y files",
           [&AOptions](const std::string& AValue) { return TakeFormat(AValue, AOptions.Format); }),
       TextOption("--name", "TEXT", "the MBTiles name (default: the cache root's folder name)",
                  AOptions.Name),
       FlagOption("--content", "also drop the tiles whose image fails the content checks",
                  AOptions.Content),
       JobsOption("read in N worker processes (default: the number of cores)", AOptions.Jobs),
       TextOption("--report", "FILE", "write the dropped records' keys to FILE (CSV)",
                  AOptions.ReportFile),
       Positional("CACHE_ROOT", "cache root", AOptions.CacheRoot, true),
       Positional("OUT", "output", AOptions.Out, true)});
}
