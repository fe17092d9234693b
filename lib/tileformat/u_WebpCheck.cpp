/*
 * Reads the header of a WebP body for its size, then decodes the whole image only to learn the
 * status. The pixels go into a buffer that libwebp allocates and that is freed at once.
 */
#include "u_WebpCheck.h"

#include <webp/decode.h>

#include <new>

#include "u_Exceptions.h"
#include "u_ImageBound.h"

namespace {

const char* StatusText(VP8StatusCode AStatus) {
  switch (AStatus) {
    case VP8_STATUS_NOT_ENOUGH_DATA:
      return "not enough data";
    case VP8_STATUS_BITSTREAM_ERROR:
      return "bitstream error";
    case VP8_STATUS_UNSUPPORTED_FEATURE:
      return "unsupported feature";
    case VP8_STATUS_INVALID_PARAM:
      return "invalid parameter";
    default:
      return "decoding failed";
  }
}

}  // namespace

std::string CheckWebpImage(const uint8_t* AData, size_t ASize) {
  WebPDecoderConfig config;
  // False only when the library is not the one the header was made for.
  if (!WebPInitDecoderConfig(&config)) throw Exception("libwebp does not match its header");
  VP8StatusCode status = WebPGetFeatures(AData, ASize, &config.input);
  if (status == VP8_STATUS_OK) {
    if (!ImageWithinBound(config.input.width, config.input.height)) {
      return ImageTooLarge(config.input.width, config.input.height);
    }
    status = WebPDecode(AData, ASize, &config);
    // Runs after a failed decode too, and before the throw and the return below, so that neither
    // leaves the buffer behind.
    WebPFreeDecBuffer(&config.output);
  }
  // Running out of memory says nothing about the image, so it is raised and not returned as
  // damage.
  if (status == VP8_STATUS_OUT_OF_MEMORY) throw std::bad_alloc();
  if (status != VP8_STATUS_OK) return std::string("WebP damaged: ") + StatusText(status);
  return {};
}
