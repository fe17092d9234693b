// Fuzzes the content check on a tile body: the input is the body, TileSize is its size
// and a text names image/png, so every input reaches the signature test and the decoder
// of its format. A bad body gets a reason; nothing may crash, leak, or run out of the
// memory bound.
#include <cstddef>
#include <cstdint>

#include "u_TileContentCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  const TTileContentVerdict verdict = CheckTileContent(AData, ASize, static_cast<int32_t>(ASize),
                                                       u"image/png", u"", TTileFileKind::Tiles);
  (void)verdict;
  return 0;
}
