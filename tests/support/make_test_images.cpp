// Writes the small sound images of the tests into a folder, one file per format and
// kind: make_test_images FOLDER. The content check's fuzz seeds are made with it.
#include <cstdio>
#include <fstream>
#include <string>

#include "TestImages.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_test_images FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const std::pair<const char*, TImageBytes> images[] = {
      {"plain.png", MakePng(16, 16)},     {"interlaced.png", MakePng(16, 16, true)},
      {"baseline.jpg", MakeJpeg(16, 16)}, {"progressive.jpg", MakeJpeg(16, 16, true)},
      {"lossy.webp", MakeWebp(16, 16)},   {"lossless.webp", MakeWebp(16, 16, true)},
      {"one_frame.gif", MakeGif(16, 16)},
  };
  for (const auto& [name, bytes] : images) {
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "make_test_images: cannot write %s/%s\n", folder.c_str(), name);
      return 1;
    }
  }
  return 0;
}
