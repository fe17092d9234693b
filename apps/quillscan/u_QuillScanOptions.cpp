/*
 * Builds the reader that fills a TQuillScanOptions from the command line. Flags and paths are tied
 * to their fields, while --sort and --format go through parsers that change the options only when
 * the whole value is good. The lambdas turn a refusal into a message and return an empty text for
 * a good value. They hold the options by reference, so the options must outlive the reader.
 */
#include "u_QuillScanOptions.h"

#include <optional>
#include <string_view>
#include <utility>

#include "u_FileListCells.h"
#include "u_ProgramOptions.h"
#include "u_StrUtils.h"

namespace {

// The fields named here repeat kRowFields of the output code and have to be kept in step with it
// by hand.
constexpr const char* kDescription =
    "Scans the tile cache below CACHE_ROOT and prints one row per listed file (Num,\n"
    "FileName, Status, Size, Verified; csv and json add SizeBytes after Size, json the\n"
    "stored Result and its Reason in words), then, in text and json, the size and count\n"
    "totals.";

// Returns the column of a --sort value (case ignored), or nothing.
std::optional<int> SortColumnByName(std::string_view AName) {
  // Starts at flcFileName to leave out the row number, which is given only when a row is written,
  // after the sort.
  for (int column = flcFileName; column < kFileListColumnCount; ++column) {
    if (SameText(AName, kFileListColumnNames[column])) return column;
  }
  return std::nullopt;
}

bool ParseSort(std::string_view AValue, TQuillScanOptions& AOptions) {
  std::string_view name = AValue;
  bool descending = false;
  // "Size:desc" gives the name "Size" and a descending order; without a colon the whole value is
  // the name and the order ascends. "Size:" is refused for its empty direction, and so is
  // "Size:desc:x", whose direction is "desc:x".
  if (const size_t colon = AValue.find(':'); colon != std::string_view::npos) {
    const std::string_view direction = AValue.substr(colon + 1);
    if (!SameText(direction, "desc") && !SameText(direction, "asc")) return false;
    descending = SameText(direction, "desc");
    name = AValue.substr(0, colon);
  }
  const std::optional<int> column = SortColumnByName(name);
  if (!column) return false;
  // Both fields are set together, and only after both parts passed, so a refused value leaves the
  // options as they were.
  AOptions.SortColumn = *column;
  AOptions.SortDescending = descending;
  return true;
}

// Takes a --format value (case ignored, as for --sort).
bool ParseFormat(std::string_view AValue, TQuillScanOptions& AOptions) {
  // A new format needs an entry here and a case in the switches of TScanResultWriter, which have
  // no default.
  const std::pair<const char*, TOutputFormat> formats[] = {
      {"text", TOutputFormat::Text}, {"csv", TOutputFormat::Csv}, {"json", TOutputFormat::Json}};
  for (const auto& [name, format] : formats) {
    if (SameText(AValue, name)) {
      AOptions.Format = format;
      return true;
    }
  }
  return false;
}

}  // namespace

TOptionReader QuillScanOptionReader(TQuillScanOptions& AOptions) {
  // ShowOk and ShowUnk start as true; the false given with the two --hide flags is the value they
  // store.
  return TOptionReader(
      "quillscan", kDescription,
      {DbFileOption(AOptions.DbFileName),
       FlagOption("--hide-ok", "do not list files verified OK", AOptions.ShowOk, false),
       FlagOption("--hide-unknown", "do not list files of unknown state", AOptions.ShowUnk, false),
       FlagOption(
           "--ignore-unavailable",
           "go on when the database cannot be opened; every tile file\nthen counts as unknown",
           AOptions.IgnoreUnavailable),
       ValueOption("--sort", "COLUMN[:desc]", "order rows by FileName, Status, Size or Verified",
                   [&AOptions](const std::string& AValue) {
                     return ParseSort(AValue, AOptions) ? std::string()
                                                        : "bad sort column: " + AValue;
                   }),
       ValueOption("--format", "text|csv|json", "text (tab-separated, default), csv or json",
                   [&AOptions](const std::string& AValue) {
                     return ParseFormat(AValue, AOptions) ? std::string() : "bad format: " + AValue;
                   }),
       Positional("CACHE_ROOT", "cache root", AOptions.CacheRoot, true)});
}
