// The full decode of a WebP body with libwebp: the RIFF container and its chunks, then
// the lossy or lossless bitstream to its end. Memory: libwebp decodes the whole image;
// at the bound about 12 MiB for a lossy image and 28 MiB for a lossless one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Returns "" when the WebP decodes, else the reason: "WebP damaged: <libwebp's status>"
// (e.g. "not enough data", "bitstream error"), or ImageTooLarge's (u_ImageBound.h).
// Raises std::bad_alloc when memory runs out.
std::string CheckWebpImage(const uint8_t* AData, size_t ASize);
