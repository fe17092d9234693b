// Real tile images for the export tests: 256 x 256 tiles of one colour, encoded with
// libpng and libjpeg, and the reader of the binary PPM files gdal_translate writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TColour {
  uint8_t R = 0, G = 0, B = 0;
  bool operator==(const TColour&) const = default;
};

inline constexpr int kTileSide = 256;

// Returns a PNG of a tile all of AColour.
std::string SolidPng(TColour AColour);
// Returns a JPEG (quality 95) of a tile all of AColour.
std::string SolidJpeg(TColour AColour);

// Returns the pixels of a binary PPM ("P6", 8 bits), none when it is none.
std::vector<TColour> PpmPixels(const std::string& APpm);
