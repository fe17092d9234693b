// The names an export gives a tile's image type: its MBTiles format ("png", "jpg",
// "webp", or a media type where MBTiles names none) and its file extension.
#pragma once

#include <string>

#include "u_TileImageType.h"

inline constexpr int kImageTypeCount = static_cast<int>(TTileImageType::Unknown) + 1;

std::string MbtilesFormat(TTileImageType AType);
// Returns the extension with its dot, ".bin" for an unknown type.
std::string FileExtension(TTileImageType AType);
