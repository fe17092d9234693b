// The full decode of a GIF body with giflib: the screen, every extension, every frame's
// image data row by row to its end, up to the trailer. Memory: a row of at most
// kMaxImageSide pixels, and giflib's descriptor of each frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Returns "" when the GIF decodes to its trailer, else the reason: "GIF damaged:
// <giflib's message>", or ImageTooLarge's (u_ImageBound.h) for the screen or a frame.
// Raises std::bad_alloc when memory runs out.
std::string CheckGifImage(const uint8_t* AData, size_t ASize);
