// The image type of a tile body, read from its first bytes: the signatures of PNG, JPEG,
// GIF and WebP; a body that has none of them is of unknown type.
#pragma once

#include <cstdint>
#include <string_view>

enum class TTileImageType : uint8_t { Png, Jpeg, Gif, Webp, Unknown };

TTileImageType ImageTypeOf(std::string_view ABody);
