/*
 * Compares the start of a body with fixed signatures and returns the type of the first that
 * matches.
 */
#include "u_TileImageType.h"

namespace {

constexpr std::string_view kPng("\x89PNG\r\n\x1a\n", 8);
constexpr std::string_view kJpeg("\xff\xd8\xff", 3);
constexpr std::string_view kGif87("GIF87a");
constexpr std::string_view kGif89("GIF89a");
// RIFF, the chunk size, then WEBP.
constexpr size_t kWebpMarkAt = 8;
constexpr std::string_view kRiff("RIFF");
constexpr std::string_view kWebp("WEBP");

}  // namespace

TTileImageType ImageTypeOf(std::string_view ABody) {
  if (ABody.starts_with(kPng)) return TTileImageType::Png;
  if (ABody.starts_with(kJpeg)) return TTileImageType::Jpeg;
  if (ABody.starts_with(kGif87) || ABody.starts_with(kGif89)) return TTileImageType::Gif;
  // The size test must come before substr, which throws when the position lies past the end: a
  // body of just "RIFF" is Unknown.
  if (ABody.starts_with(kRiff) && ABody.size() >= kWebpMarkAt &&
      ABody.substr(kWebpMarkAt).starts_with(kWebp))
    return TTileImageType::Webp;
  return TTileImageType::Unknown;
}
