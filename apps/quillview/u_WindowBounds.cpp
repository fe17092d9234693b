#include "u_WindowBounds.h"

#include <algorithm>
#include <cstdint>

namespace {

// One axis of a rectangle: its start and its extent.
struct TSpan {
  int64_t Start;
  int64_t Extent;
};

int64_t Overlap(TSpan AStored, TSpan AArea) {
  const int64_t start = std::max(AStored.Start, AArea.Start);
  const int64_t end = std::min(AStored.Start + AStored.Extent, AArea.Start + AArea.Extent);
  return std::max<int64_t>(0, end - start);
}

// Returns the stored span fitted into the area: an extent at least AMinimum and at most
// the area's, a start that keeps the whole span inside the area.
TSpan Fit(TSpan AStored, TSpan AArea, int64_t AMinimum) {
  const int64_t extent = std::min(std::max(AStored.Extent, AMinimum), AArea.Extent);
  const int64_t start = std::clamp(AStored.Start, AArea.Start, AArea.Start + AArea.Extent - extent);
  return {start, extent};
}

TSpan Horizontal(const QRect& ARect) { return {ARect.x(), ARect.width()}; }
TSpan Vertical(const QRect& ARect) { return {ARect.y(), ARect.height()}; }

}  // namespace

QRect FitBoundsToScreens(const TRect& ABounds, const QList<QRect>& AAvailable, QSize AMinimum) {
  const TSpan across{ABounds.Left, ABounds.Width()};
  const TSpan down{ABounds.Top, ABounds.Height()};
  const QRect* screen = &AAvailable.front();
  int64_t best = 0;
  for (const QRect& area : AAvailable) {
    const int64_t overlap = Overlap(across, Horizontal(area)) * Overlap(down, Vertical(area));
    if (overlap > best) {
      best = overlap;
      screen = &area;
    }
  }
  const TSpan x = Fit(across, Horizontal(*screen), AMinimum.width());
  const TSpan y = Fit(down, Vertical(*screen), AMinimum.height());
  return QRect(static_cast<int>(x.Start), static_cast<int>(y.Start), static_cast<int>(x.Extent),
               static_cast<int>(y.Extent));
}
