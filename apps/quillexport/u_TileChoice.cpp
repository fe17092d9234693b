#include "u_TileChoice.h"

#include <tuple>

namespace {

// Numbers the positions of every grid up to zoom level 31 one after the other: the
// 4^z positions of zoom level z come after the (4^z - 1) / 3 of the levels above it.
uint64_t PositionNumber(const TTilePosition& APosition) {
  const uint64_t side = uint64_t{1} << APosition.Zoom;
  return (side * side - 1) / 3 + static_cast<uint64_t>(APosition.Row) * side +
         static_cast<uint64_t>(APosition.Column);
}

// Returns whether A is to be exported rather than B.
bool IsBetter(const TChosenTile& A, const TChosenTile& B) {
  return std::tuple(A.Date, A.Version, B.File) > std::tuple(B.Date, B.Version, A.File);
}

}  // namespace

TChosenTile* TTileChoice::Offer(const TTilePosition& APosition, const TChosenTile& ATile,
                                bool& AIsNew) {
  const auto [entry, isNew] = FChosen.try_emplace(PositionNumber(APosition), ATile);
  AIsNew = isNew;
  if (isNew || IsBetter(ATile, entry->second)) return &entry->second;
  return nullptr;
}
