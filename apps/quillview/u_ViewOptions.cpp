#include "u_ViewOptions.h"

#include <string>

#include "u_ConfigValueConvert.h"
#include "u_ProgramOptions.h"

TOptionReader ViewOptionReader(TMainInfoStartOptions& AOptions) {
  const std::string views = ViewKindNames();
  const std::string zooms = std::to_string(kMapZoomMin) + " to " + std::to_string(kMapZoomMax);
  return TOptionReader(
      "quillview",
      "The inspector window of a tile cache. Settings are kept in quillmap.ini in the current "
      "folder.",
      {ValueOption("--cache", "PATH",
                   "start with PATH in the cache path box and scan it (default: the stored path, "
                   "not scanned)",
                   [&AOptions](const std::string& AValue) {
                     AOptions.CachePath = AValue;
                     AOptions.ScanAtStart = true;
                     return std::string();
                   }),
       DbFileOption(AOptions.DbFileName),
       ValueOption("--view", "NAME",
                   "open on the view NAME: " + views + " (default: the stored one)",
                   [&AOptions, views](const std::string& AValue) {
                     AOptions.View = ViewKindByName(AValue);
                     return AOptions.View ? std::string() : "--view needs one of " + views;
                   }),
       ValueOption("--zoom", "N",
                   "show the map's zoom level zN, " + zooms + " (default: the stored one)",
                   [&AOptions, zooms](const std::string& AValue) {
                     int32_t zoom = 0;
                     if (TryStrToInt(AValue, zoom) && zoom >= kMapZoomMin && zoom <= kMapZoomMax) {
                       AOptions.MapZoom = zoom;
                       return std::string();
                     }
                     return "--zoom needs a number from " + zooms;
                   })});
}
