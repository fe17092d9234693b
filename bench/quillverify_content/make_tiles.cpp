// Writes map tiles of 256 x 256 for the benchmark of quillverify --content, made by the
// formats' own encoders: even numbers a PNG like a drawn map (flat areas, roads, labels), odd
// numbers a JPEG like an aerial photograph (smooth noise with grain).
//   quillverify_content_make_tiles FOLDER FIRST COUNT
// writes the tiles FIRST to FIRST + COUNT - 1 as FOLDER/N.png and FOLDER/N.jpg.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "TestImages.h"

namespace {

constexpr int kSide = 256;
constexpr int kJpegQuality = 85;

// The channels are int so that a sum with grain may leave 0 to 255; Put clamps it.
struct TColor {
  int R, G, B;
};

// A square RGB picture, three bytes a pixel, row by row: pixel (2, 1) starts at byte 3 * (256 + 2)
// = 774. It starts out black.
class TCanvas {
 public:
  TCanvas() : FRgb(3 * kSide * kSide) {}

  void Put(int AX, int AY, const TColor& AColor) {
    // The only clipping there is: Fill and Line pass on coordinates beyond the edges and rely on
    // this test.
    if (AX < 0 || AY < 0 || AX >= kSide || AY >= kSide) return;
    uint8_t* at = &FRgb[3 * (AY * kSide + AX)];
    at[0] = static_cast<uint8_t>(std::clamp(AColor.R, 0, 255));
    at[1] = static_cast<uint8_t>(std::clamp(AColor.G, 0, 255));
    at[2] = static_cast<uint8_t>(std::clamp(AColor.B, 0, 255));
  }
  // AX1 and AY1 are exclusive, so equal corners paint nothing.
  void Fill(int AX0, int AY0, int AX1, int AY1, const TColor& AColor) {
    for (int y = AY0; y < AY1; ++y) {
      for (int x = AX0; x < AX1; ++x) Put(x, y, AColor);
    }
  }
  // A road from (AX0, AY0) to (AX1, AY1), AWidth pixels wide.
  void Line(int AX0, int AY0, int AX1, int AY1, int AWidth, const TColor& AColor) {
    // One step more than the longer axis, so neighbouring stamps lie at most a pixel apart and
    // leave no gap. The added 1 also avoids a division by zero when both ends coincide.
    const int steps = std::max(std::abs(AX1 - AX0), std::abs(AY1 - AY0)) + 1;
    for (int i = 0; i <= steps; ++i) {
      const int x = AX0 + (AX1 - AX0) * i / steps;
      const int y = AY0 + (AY1 - AY0) * i / steps;
      // Stamps a square around the point: width 7 covers x - 3 to x + 3, width 5 covers x - 2 to x
      // + 2.
      Fill(x - AWidth / 2, y - AWidth / 2, x + (AWidth + 1) / 2, y + (AWidth + 1) / 2, AColor);
    }
  }
  // Given by reference so that the finished pixels can be moved out; do not draw on the canvas
  // after that.
  TImageBytes& Rgb() { return FRgb; }

 private:
  TImageBytes FRgb;
};

TImageBytes MapTile(std::mt19937& ARandom) {
  const TColor areas[] = {{200, 230, 190}, {170, 210, 230}, {217, 208, 201}, {230, 220, 180}};
  // Both ends are included, so a shape may start at 256, just outside the canvas, where Put drops
  // its pixels.
  std::uniform_int_distribution<int> at(0, kSide);
  std::uniform_int_distribution<int> area(0, 3);
  TCanvas canvas;
  canvas.Fill(0, 0, kSide, kSide, {242, 239, 233});
  for (int i = 0; i < 14; ++i) {
    const int x = at(ARandom), y = at(ARandom);
    canvas.Fill(x, y, x + at(ARandom) / 3, y + at(ARandom) / 3, areas[area(ARandom)]);
  }
  for (int i = 0; i < 8; ++i) {
    const int x0 = at(ARandom), y0 = at(ARandom), x1 = at(ARandom), y1 = at(ARandom);
    // The wide grey line goes first and the narrower white one over it, which leaves a grey edge
    // one pixel wide on each side of the road.
    canvas.Line(x0, y0, x1, y1, 7, {190, 180, 170});
    canvas.Line(x0, y0, x1, y1, 5, {255, 255, 255});
  }
  // Labels: short runs of dark strokes.
  std::bernoulli_distribution ink(0.35);
  for (int i = 0; i < 24; ++i) {
    const int x0 = at(ARandom), y0 = at(ARandom);
    for (int y = y0; y < y0 + 7; ++y) {
      for (int x = x0; x < x0 + 36; ++x) {
        if (ink(ARandom)) canvas.Put(x, y, {70, 60, 60});
      }
    }
  }
  return EncodePng(std::move(canvas.Rgb()), kSide, kSide, false);
}

// Returns a smooth random field of ACells x ACells cells, bilinear between its corners.
std::vector<float> Noise(std::mt19937& ARandom, int ACells) {
  std::uniform_real_distribution<float> value(0, 1);
  // One corner more than cells each way, because the last cell also reads gx + 1 and gy + 1: with
  // 4 cells, x = 255 gives gx = 3 and reads corner 4.
  std::vector<float> grid((ACells + 1) * (ACells + 1));
  for (float& v : grid) v = value(ARandom);
  std::vector<float> field(kSide * kSide);
  const float cell = static_cast<float>(kSide) / static_cast<float>(ACells);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const float fx = static_cast<float>(x) / cell, fy = static_cast<float>(y) / cell;
      const int gx = static_cast<int>(fx), gy = static_cast<int>(fy);
      const float tx = fx - static_cast<float>(gx), ty = fy - static_cast<float>(gy);
      const auto g = [&](int AX, int AY) { return grid[AY * (ACells + 1) + AX]; };
      // The weights add up to 1, so the field stays within the corners' 0 to 1. With 4 cells a
      // cell is 64 pixels wide; x = 96 gives fx = 1.5, halfway between corners 1 and 2.
      field[y * kSide + x] = (g(gx, gy) * (1 - tx) + g(gx + 1, gy) * tx) * (1 - ty) +
                             (g(gx, gy + 1) * (1 - tx) + g(gx + 1, gy + 1) * tx) * ty;
    }
  }
  return field;
}

TImageBytes PhotoTile(std::mt19937& ARandom) {
  const std::vector<float> coarse = Noise(ARandom, 4);
  const std::vector<float> fine = Noise(ARandom, 32);
  std::normal_distribution<float> grain(0, 9);
  TCanvas canvas;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      // The weights sum to 1, so v stays within 0 to 1. The coarse field varies over 64 pixels,
      // the fine one over 8.
      const float v = 0.7F * coarse[y * kSide + x] + 0.3F * fine[y * kSide + x];
      // One grain value serves all three channels, so it shifts the brightness and not the tint.
      // Without grain, v = 0.5 gives 120, 135, 95.
      const int n = static_cast<int>(grain(ARandom));
      canvas.Put(x, y,
                 {static_cast<int>(60 + 120 * v) + n, static_cast<int>(80 + 110 * v) + n,
                  static_cast<int>(50 + 90 * v) + n});
    }
  }
  return EncodeJpeg(std::move(canvas.Rgb()), kSide, kSide, false, kJpegQuality);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: quillverify_content_make_tiles FOLDER FIRST COUNT\n");
    return 2;
  }
  const std::string folder = argv[1];
  const int first = std::atoi(argv[2]);
  const int count = std::atoi(argv[3]);
  for (int i = first; i < first + count; ++i) {
    // A generator seeded anew with the tile's number makes its pixels independent of FIRST and
    // COUNT, so a set can be made in several runs.
    std::mt19937 random(static_cast<unsigned>(i));
    const bool png = i % 2 == 0;
    const TImageBytes bytes = png ? MapTile(random) : PhotoTile(random);
    const std::string name = folder + "/" + std::to_string(i) + (png ? ".png" : ".jpg");
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // FOLDER is not created here; if it is missing, the open fails and the stream's failed state
    // ends the run, with the tiles written before it left in place.
    if (!out) {
      std::fprintf(stderr, "quillverify_content_make_tiles: cannot write %s\n", name.c_str());
      return 1;
    }
  }
  return 0;
}
