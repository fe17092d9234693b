// Real images for the tests, made at test time by the formats' own encoders (libpng,
// libjpeg-turbo, libwebp, giflib), of a smooth pattern so that small images stay small;
// the PNG and JPEG encoders also take pixels of the caller's (the benchmarks' tiles).
// A target that includes this links PNG::PNG, JPEG::JPEG, PkgConfig::WEBP and GIF::GIF.
#pragma once

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <gif_lib.h>
#include <png.h>
#include <webp/encode.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

using TImageBytes = std::vector<uint8_t>;

// Returns the pattern as rows of RGB bytes.
inline TImageBytes PatternPixels(int AWidth, int AHeight) {
  TImageBytes rgb;
  for (int y = 0; y < AHeight; ++y) {
    for (int x = 0; x < AWidth; ++x) {
      for (const int v : {x * 4, y * 4, (x + y) * 2}) rgb.push_back(static_cast<uint8_t>(v));
    }
  }
  return rgb;
}

inline void AppendPngBytes(png_structp APng, png_bytep AData, size_t ASize) {
  auto* out = static_cast<TImageBytes*>(png_get_io_ptr(APng));
  out->insert(out->end(), AData, AData + ASize);
}

// Returns the RGB pixels ARgb (rows of AWidth x 3 bytes) as a PNG, interlaced (Adam7) or not.
inline TImageBytes EncodePng(TImageBytes ARgb, int AWidth, int AHeight, bool AInterlaced) {
  TImageBytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, AppendPngBytes, nullptr);
  png_set_IHDR(png, info, AWidth, AHeight, 8, PNG_COLOR_TYPE_RGB,
               AInterlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_bytep> rows;
  for (int y = 0; y < AHeight; ++y) rows.push_back(ARgb.data() + 3 * AWidth * y);
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// An RGB PNG of the pattern, interlaced (Adam7) or not.
inline TImageBytes MakePng(int AWidth, int AHeight, bool AInterlaced = false) {
  return EncodePng(PatternPixels(AWidth, AHeight), AWidth, AHeight, AInterlaced);
}

// Returns the RGB pixels ARgb as a JPEG of quality AQuality, baseline or progressive.
inline TImageBytes EncodeJpeg(TImageBytes ARgb, int AWidth, int AHeight, bool AProgressive,
                              int AQuality) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &bytes, &size);
  info.image_width = static_cast<JDIMENSION>(AWidth);
  info.image_height = static_cast<JDIMENSION>(AHeight);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, AQuality, TRUE);
  if (AProgressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = ARgb.data() + 3 * AWidth * info.next_scanline;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  TImageBytes out(bytes, bytes + size);
  std::free(bytes);
  return out;
}

// An RGB JPEG of the pattern, of quality 90, baseline or progressive.
inline TImageBytes MakeJpeg(int AWidth, int AHeight, bool AProgressive = false) {
  return EncodeJpeg(PatternPixels(AWidth, AHeight), AWidth, AHeight, AProgressive, 90);
}

// A WebP, lossy of quality 80 or lossless.
inline TImageBytes MakeWebp(int AWidth, int AHeight, bool ALossless = false) {
  const TImageBytes rgb = PatternPixels(AWidth, AHeight);
  uint8_t* bytes = nullptr;
  const size_t size = ALossless
                          ? WebPEncodeLosslessRGB(rgb.data(), AWidth, AHeight, 3 * AWidth, &bytes)
                          : WebPEncodeRGB(rgb.data(), AWidth, AHeight, 3 * AWidth, 80, &bytes);
  TImageBytes out(bytes, bytes + size);
  WebPFree(bytes);
  return out;
}

inline int AppendGifBytes(GifFileType* AGif, const GifByteType* AData, int ASize) {
  auto* out = static_cast<TImageBytes*>(AGif->UserData);
  out->insert(out->end(), AData, AData + ASize);
  return ASize;
}

// A GIF of one frame with a 16-colour map.
inline TImageBytes MakeGif(int AWidth, int AHeight) {
  TImageBytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, AppendGifBytes, &error);
  GifColorType colors[16];
  for (int i = 0; i < 16; ++i) {
    colors[i] = {static_cast<GifByteType>(i * 16), static_cast<GifByteType>(255 - i * 16),
                 static_cast<GifByteType>(i * 8)};
  }
  ColorMapObject* map = GifMakeMapObject(16, colors);
  EGifPutScreenDesc(gif, AWidth, AHeight, 4, 0, map);
  EGifPutImageDesc(gif, 0, 0, AWidth, AHeight, false, nullptr);
  std::vector<GifPixelType> row(static_cast<size_t>(AWidth));
  for (int y = 0; y < AHeight; ++y) {
    for (int x = 0; x < AWidth; ++x) row[x] = static_cast<GifPixelType>((x + y) % 16);
    EGifPutLine(gif, row.data(), AWidth);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}
