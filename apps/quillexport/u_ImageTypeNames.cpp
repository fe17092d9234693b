/*
 * Looks both names up in one table by the type's number, so a new image type needs its row at the
 * same place in kNames.
 */
#include "u_ImageTypeNames.h"

namespace {

struct TNames {
  const char* Format;
  const char* Extension;
};

// In the order of TTileImageType.
constexpr TNames kNames[] = {
    {"png", ".png"},
    {"jpg", ".jpg"},
    {"image/gif", ".gif"},
    {"webp", ".webp"},
    {"application/octet-stream", ".bin"},
};
// Catches a missing or surplus row, but not a wrong order.
static_assert(std::size(kNames) == kImageTypeCount);

}  // namespace

std::string MbtilesFormat(TTileImageType AType) { return kNames[static_cast<int>(AType)].Format; }

std::string FileExtension(TTileImageType AType) {
  return kNames[static_cast<int>(AType)].Extension;
}
