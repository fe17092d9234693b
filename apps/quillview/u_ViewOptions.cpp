/*
 * Builds the command line reader of the window. Each option writes what it accepts straight into
 * the caller's start options, and a value handler answers with an empty string to accept a value
 * or with the message that refuses it.
 */
#include "u_ViewOptions.h"

#include <string>

#include "u_ConfigValueConvert.h"
#include "u_ProgramOptions.h"

// The handlers keep a reference to AOptions, so it must outlive the returned reader.
TOptionReader ViewOptionReader(TMainInfoStartOptions& AOptions) {
  // These texts serve both the help and the refusals; the handlers copy them because the locals
  // are gone by the time a value is parsed.
  const std::string views = ViewKindNames();
  const std::string zooms = std::to_string(kMapZoomMin) + " to " + std::to_string(kMapZoomMax);
  return TOptionReader(
      "quillview",
      "The inspector window of a tile cache. The settings (quillmap.ini) and the verification\n"
      "database (db_verify.db3) are kept in the current folder; with --xdg, as the desktop\n"
      "menu starts it, each that the current folder does not hold in $XDG_CONFIG_HOME/quillmap/\n"
      "or $XDG_DATA_HOME/quillmap/.",
      {ValueOption("--cache", "PATH",
                   "start with PATH in the cache path box and scan it (default: the stored path, "
                   "not scanned)",
                   [&AOptions](const std::string& AValue) {
                     AOptions.CachePath = AValue;
                     // Only a path given on the command line asks for a scan here.
                     AOptions.ScanAtStart = true;
                     return std::string();
                   }),
       DbFileOption(AOptions.DbFileName),
       ValueOption("--view", "NAME",
                   "open on the view NAME: " + views + " (default: the stored one)",
                   [&AOptions, views](const std::string& AValue) {
                     // An unknown name leaves View without a value, which selects the refusal
                     // below.
                     AOptions.View = ViewKindByName(AValue);
                     return AOptions.View ? std::string() : "--view needs one of " + views;
                   }),
       ValueOption("--zoom", "N",
                   "show the map's zoom level zN, " + zooms + " (default: the stored one)",
                   [&AOptions, zooms](const std::string& AValue) {
                     int32_t zoom = 0;
                     // Both limits are allowed. A value that is no number or out of range leaves
                     // MapZoom as it was.
                     if (TryStrToInt(AValue, zoom) && zoom >= kMapZoomMin && zoom <= kMapZoomMax) {
                       AOptions.MapZoom = zoom;
                       return std::string();
                     }
                     return "--zoom needs a number from " + zooms;
                   }),
       FlagOption("--xdg",
                  "keep the settings and the database in the XDG places unless the\n"
                  "                current folder holds them (the desktop menu starts it so)",
                  AOptions.XdgPlaces)});
}
