// The full decode of a PNG body with libpng: the signature, every chunk with its CRC
// (critical and ancillary, known or not), the image data row by row to the end of its
// stream, and the chunks after it up to IEND. Memory: libpng's rows of at most
// kMaxImageSide pixels, its inflate state, and an ancillary chunk at most libpng's
// limit of 8 MB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Returns "" when the PNG decodes to IEND, else the reason: "PNG damaged: <libpng's
// message>", or ImageTooLarge's (u_ImageBound.h). Raises std::bad_alloc when memory
// runs out.
std::string CheckPngImage(const uint8_t* AData, size_t ASize);
