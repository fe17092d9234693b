/*
 * Makes square pictures of one colour as PNG or JPEG bytes in memory, and turns a binary PPM back
 * into pixels. Both encoders write the same row kTileSide times, so tests can build a picture
 * again to compare it with an exported one. The functions share no state.
 */
#include "TileImages.h"

#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

void AppendPngBytes(png_structp APng, png_bytep AData, png_size_t ASize) {
  static_cast<std::string*>(png_get_io_ptr(APng))->append(reinterpret_cast<char*>(AData), ASize);
}

std::vector<uint8_t> SolidRow(TColour AColour) {
  std::vector<uint8_t> row;
  for (int x = 0; x < kTileSide; ++x) row.insert(row.end(), {AColour.R, AColour.G, AColour.B});
  return row;
}

}  // namespace

std::string SolidPng(TColour AColour) {
  std::string bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point; the caller then gets an empty string.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &bytes, AppendPngBytes, nullptr);
  png_set_IHDR(png, info, kTileSide, kTileSide, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row = SolidRow(AColour);
  for (int y = 0; y < kTileSide; ++y) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

std::string SolidJpeg(TColour AColour) {
  jpeg_compress_struct jpeg;
  jpeg_error_mgr errors;
  jpeg.err = jpeg_std_error(&errors);
  jpeg_create_compress(&jpeg);
  // Starting from null and 0 makes libjpeg allocate the buffer itself, and it is ours to free
  // after the copy.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&jpeg, &buffer, &size);
  jpeg.image_width = kTileSide;
  jpeg.image_height = kTileSide;
  jpeg.input_components = 3;
  jpeg.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so it is set before, and the quality after, or they
  // would overwrite it.
  jpeg_set_defaults(&jpeg);
  jpeg_set_quality(&jpeg, 95, TRUE);
  jpeg_start_compress(&jpeg, TRUE);
  std::vector<uint8_t> row = SolidRow(AColour);
  for (int y = 0; y < kTileSide; ++y) {
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&jpeg, rows, 1);
  }
  jpeg_finish_compress(&jpeg);
  jpeg_destroy_compress(&jpeg);
  std::string bytes(reinterpret_cast<char*>(buffer), size);
  std::free(buffer);
  return bytes;
}

std::vector<TColour> PpmPixels(const std::string& APpm) {
  std::istringstream in(APpm);
  std::string magic;
  size_t width = 0, height = 0, maxValue = 0;
  in >> magic >> width >> height >> maxValue;
  // Exactly one whitespace byte ends the header. Skipping more could eat pixels, as a channel
  // value of 32 looks like a space.
  in.get();
  const size_t start = static_cast<size_t>(in.tellg());
  // The exact size, 6 bytes for 2 by 1 pixels, keeps the reads of three below in range.
  if (magic != "P6" || maxValue != 255 || APpm.size() - start != width * height * 3) return {};
  std::vector<TColour> pixels;
  for (size_t at = start; at < APpm.size(); at += 3) {
    pixels.push_back({static_cast<uint8_t>(APpm[at]), static_cast<uint8_t>(APpm[at + 1]),
                      static_cast<uint8_t>(APpm[at + 2])});
  }
  return pixels;
}
