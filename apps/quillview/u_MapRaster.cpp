#include "u_MapRaster.h"

#include <algorithm>

namespace {

constexpr int kFrameWidth = 2;
// Cells this far outside the image may still reach into it: marks and frames are larger.
constexpr double kReach = kMapMarkSize + kFrameWidth;

// A rectangle of pixels; Right and Bottom lie just outside.
struct TBox {
  int Left, Top, Right, Bottom;
};

// The image's pixels, written a row at a time.
class TPixels {
 public:
  explicit TPixels(QImage& AImage)
      : FBits(reinterpret_cast<QRgb*>(AImage.bits())),
        FStride(static_cast<ptrdiff_t>(AImage.bytesPerLine() / sizeof(QRgb))),
        FWidth(AImage.width()), FHeight(AImage.height()) {}

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }

  void Fill(const TBox& ABox, QRgb AColor) {
    const int left = std::max(ABox.Left, 0), right = std::min(ABox.Right, FWidth);
    const int top = std::max(ABox.Top, 0), bottom = std::min(ABox.Bottom, FHeight);
    for (int y = top; y < bottom; ++y) {
      QRgb* row = FBits + y * FStride;
      std::fill(row + left, row + right, AColor);
    }
  }
  // Draws a frame of AWidth pixels just around ABox.
  void Frame(const TBox& ABox, int AWidth, QRgb AColor) {
    const TBox outer{ABox.Left - AWidth, ABox.Top - AWidth, ABox.Right + AWidth,
                     ABox.Bottom + AWidth};
    Fill({outer.Left, outer.Top, outer.Right, ABox.Top}, AColor);
    Fill({outer.Left, ABox.Bottom, outer.Right, outer.Bottom}, AColor);
    Fill({outer.Left, ABox.Top, ABox.Left, ABox.Bottom}, AColor);
    Fill({ABox.Right, ABox.Top, outer.Right, ABox.Bottom}, AColor);
  }

 private:
  QRgb* FBits;
  ptrdiff_t FStride;
  int FWidth, FHeight;
};

// Returns AValue rounded down; a cast, which is faster here than std::floor.
// REQUIRES: AValue fits an int.
int FloorToInt(double AValue) {
  const int truncated = static_cast<int>(AValue);
  return truncated - (AValue < truncated);
}

// Sets AFirst and AEnd to the pixels along one axis of a block that starts at canvas
// coordinate AStart: at least AMinSize of them, around the block's middle. Returns false
// when the block lies outside 0 to ALimit.
bool Span(double AStart, double AScale, int ALimit, int AMinSize, int& AFirst, int& AEnd) {
  if (AStart >= ALimit + kReach || AStart + AScale < -kReach) return false;
  AFirst = FloorToInt(AStart);
  AEnd = FloorToInt(AStart + AScale);
  if (AScale >= kMapGapScale) --AEnd;
  if (AEnd - AFirst < AMinSize) {
    AFirst = FloorToInt(AStart + AScale / 2) - (AMinSize - 1) / 2;
    AEnd = AFirst + AMinSize;
  }
  return true;
}

// Sets ABox to the pixels of ACell, at least AMinSize wide and high; returns false when
// the cell lies outside the image.
bool CellBox(const TMapCell& ACell, const TMapViewport& AViewport, const TPixels& APixels,
             int AMinSize, TBox& ABox) {
  const double x = (ACell.X - AViewport.Left) * AViewport.Scale;
  const double y = (ACell.Y - AViewport.Top) * AViewport.Scale;
  return Span(x, AViewport.Scale, APixels.Width(), AMinSize, ABox.Left, ABox.Right) &&
         Span(y, AViewport.Scale, APixels.Height(), AMinSize, ABox.Top, ABox.Bottom);
}

}  // namespace

void DrawMapLevel(const TMapModel& AModel, int AZoom, const TMapViewport& AViewport,
                  QImage& AImage) {
  AImage.fill(kMapBackground);
  TPixels pixels(AImage);
  const std::vector<TMapCell>& cells = AModel.Cells();
  bool anyMarked = false, anySelected = false;
  TBox box;
  for (const TMapCell& cell : cells) {
    if (!AModel.IsDrawn(cell, AZoom)) continue;
    anySelected |= cell.Selected;
    if (TMapModel::IsMarked(cell.Status)) {
      anyMarked = true;
    } else if (CellBox(cell, AViewport, pixels, 1, box)) {
      pixels.Fill(box, AModel.StatusColor(cell.Status));
    }
  }
  if (anyMarked) {
    for (const TMapCell& cell : cells) {
      if (AModel.IsDrawn(cell, AZoom) && TMapModel::IsMarked(cell.Status) &&
          CellBox(cell, AViewport, pixels, kMapMarkSize, box)) {
        pixels.Fill(box, AModel.StatusColor(cell.Status));
      }
    }
  }
  if (anySelected) {
    for (const TMapCell& cell : cells) {
      if (AModel.IsDrawn(cell, AZoom) && cell.Selected &&
          CellBox(cell, AViewport, pixels, kMapMarkSize, box)) {
        pixels.Frame(box, kFrameWidth, kMapSelectionFrame);
      }
    }
  }
}
