/*
 * Checks image dimensions against fixed limits and words the refusal.
 */
#include "u_ImageBound.h"

bool ImageWithinBound(uint64_t AWidth, uint64_t AHeight) {
  // The side tests run first, so the product cannot overflow.
  return AWidth <= kMaxImageSide && AHeight <= kMaxImageSide && AWidth * AHeight <= kMaxImagePixels;
}

std::string ImageTooLarge(uint64_t AWidth, uint64_t AHeight) {
  return "Image too large: " + std::to_string(AWidth) + "x" + std::to_string(AHeight) + " pixels";
}
