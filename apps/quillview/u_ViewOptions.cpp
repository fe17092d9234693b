#include "u_ViewOptions.h"

#include <string>

#include "u_ProgramOptions.h"

TOptionReader ViewOptionReader(TMainInfoStartOptions& AOptions) {
  return TOptionReader(
      "quillview",
      "The inspector window of a tile cache. Settings are kept in quillmap.ini in the current "
      "folder.",
      {ValueOption("--cache", "PATH",
                   "start with PATH in the cache path box (default: the stored one)",
                   [&AOptions](const std::string& AValue) {
                     AOptions.CachePath = AValue;
                     return std::string();
                   }),
       DbFileOption(AOptions.DbFileName)});
}
