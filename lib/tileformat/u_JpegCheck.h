// The full decode of a JPEG body with libjpeg-turbo: the markers and tables, every scan
// with every coefficient, the image row by row to its end (computed at an eighth of its
// size: the pixels show no damage that the coefficients did not), and the stream to its
// EOI marker. A warning of corrupt data (premature end of data, extraneous bytes before
// a marker, a bad restart marker) counts as damage as much as an error does. Memory: a
// strip of at most 16 rows of kMaxImageSide pixels; a progressive image holds its
// coefficients (about 12 MiB at the bound), and libjpeg takes at most kJpegMemory in all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What libjpeg may hold for one image (its max_memory_to_use).
inline constexpr long kJpegMemory = 64L * 1024 * 1024;

// Returns "" when the JPEG decodes to its EOI, else the reason: "JPEG damaged:
// <libjpeg's message>", or ImageTooLarge's (u_ImageBound.h). Raises std::bad_alloc when
// memory runs out.
std::string CheckJpegImage(const uint8_t* AData, size_t ASize);
