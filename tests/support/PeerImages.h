// The images of the content checks' peer tests: for PNG, JPEG and WebP, sound images made
// by the formats' own encoders (TestImages.h) and damaged ones made from them, and the
// program from Debian that checks one file of the format (pngcheck, jpeginfo -c, dwebp).
// A target that includes this links the image libraries, as for TestImages.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ProcessRunner.h"
#include "TestImages.h"

inline TImageBytes Cut(TImageBytes ABytes, size_t ASize) {
  ABytes.resize(ASize);
  return ABytes;
}

inline TImageBytes Flipped(TImageBytes ABytes, size_t AOffset) {
  ABytes.at(AOffset) ^= 0x55;
  return ABytes;
}

inline TImageBytes Appended(TImageBytes ABytes, std::string_view AMore) {
  ABytes.insert(ABytes.end(), AMore.begin(), AMore.end());
  return ABytes;
}

// A format with a peer, and the sound images of the peer tests.
struct TPeer {
  const char* Name;                  // the format's file extension: "png", "jpg", "webp"
  std::vector<std::string> Command;  // the file's path is appended
  std::vector<TImageBytes> Sound;
};

inline std::vector<TPeer> Peers() {
  return {
      {"png", {"pngcheck", "-q"}, {MakePng(64, 64), MakePng(64, 64, true)}},
      {"jpg", {"jpeginfo", "-c"}, {MakeJpeg(64, 64), MakeJpeg(64, 64, true)}},
      {"webp", {"dwebp"}, {MakeWebp(64, 64), MakeWebp(64, 64, true)}},
  };
}

// Returns the run of APeer's program on AFile (exit status -1 when it did not start).
inline TProcessResult RunPeer(const TPeer& APeer, const std::string& AFile) {
  std::vector<std::string> command = APeer.Command;
  command.push_back(AFile);
  return RunProcess(command);
}

// What PeerBodies appends after an image's end.
inline constexpr std::string_view kTrailingBytes = "trailing bytes";

struct TPeerBody {
  std::string Name;
  TImageBytes Bytes;
  bool BytesAfterTheEnd = false;
};

// Returns the sound bodies and damaged ones made from them: cut short, a byte flipped in
// the header, the chunks or the image data, and bytes after the image's end.
inline std::vector<TPeerBody> PeerBodies(const std::vector<TImageBytes>& ASound) {
  std::vector<TPeerBody> bodies;
  for (size_t s = 0; s < ASound.size(); ++s) {
    const TImageBytes& sound = ASound[s];
    const std::string name = std::to_string(s);
    bodies.push_back({name + "-sound", sound});
    for (const size_t size : {sound.size() - 1, sound.size() / 2, size_t{20}}) {
      bodies.push_back({name + "-cut-" + std::to_string(size), Cut(sound, size)});
    }
    for (const size_t at :
         {size_t{12}, size_t{30}, sound.size() / 3, sound.size() / 2, sound.size() - 10}) {
      bodies.push_back({name + "-flip-" + std::to_string(at), Flipped(sound, at)});
    }
    bodies.push_back({name + "-after-the-end", Appended(sound, kTrailingBytes), true});
  }
  return bodies;
}
