// The bound on the images the content checks decode. Each decoder reads the dimensions
// from the image's header and refuses an image beyond the bound before it allocates
// anything for the pixels, so a header claiming 60000 x 60000 costs nothing.
#pragma once

#include <cstdint>
#include <string>

// At most 4096 pixels a side and 4 Mi pixels in all (2048 x 2048, or 4096 x 1024).
inline constexpr uint64_t kMaxImageSide = 4096;
inline constexpr uint64_t kMaxImagePixels = 4 * 1024 * 1024;

// Returns whether an image of these dimensions lies within the bound.
bool ImageWithinBound(uint64_t AWidth, uint64_t AHeight);

// Returns the reason for an image beyond the bound: "Image too large: WxH pixels".
std::string ImageTooLarge(uint64_t AWidth, uint64_t AHeight);
