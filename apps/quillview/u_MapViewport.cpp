/*
 * Does the arithmetic between canvas pixels and map blocks, where Left and Top are the map
 * position of the canvas's corner and Scale is pixels per block.
 */
#include "u_MapViewport.h"

#include <algorithm>
#include <cmath>

namespace {

// The margin around fitted bounds: a twentieth of the canvas, at least 8 pixels.
double FitMargin(QSize ACanvas) {
  return std::max(8.0, std::min(ACanvas.width(), ACanvas.height()) / 20.0);
}

}  // namespace

void TMapViewport::ZoomAt(QPointF ACanvas, double AFactor) {
  // Taken before Scale changes, so the point under the pointer stays put: with Left 0, Scale 4 and
  // x 100 it is 25, and at Scale 5 Left becomes 5.
  const QPointF fixed = ToMap(ACanvas);
  Scale = std::clamp(Scale * AFactor, kMapScaleMin, kMapScaleMax);
  Left = fixed.x() - ACanvas.x() / Scale;
  Top = fixed.y() - ACanvas.y() / Scale;
}

void TMapViewport::PanBy(QPointF ADelta) {
  Left -= ADelta.x() / Scale;
  Top -= ADelta.y() / Scale;
}

TMapViewport FitViewport(const TMapBounds& ABounds, QSize ACanvas) {
  const double margin = FitMargin(ACanvas);
  // Both ends are included, hence the 1; subtracting as doubles avoids overflow between distant
  // blocks.
  const double width = double(ABounds.Right) - ABounds.Left + 1;
  const double height = double(ABounds.Bottom) - ABounds.Top + 1;
  const double roomWidth = std::max(1.0, ACanvas.width() - 2 * margin);
  const double roomHeight = std::max(1.0, ACanvas.height() - 2 * margin);
  TMapViewport viewport;
  viewport.Scale =
      std::clamp(std::min(roomWidth / width, roomHeight / height), kMapScaleMin, kMapScaleMax);
  // A whole scale gives all blocks equal pixel widths, and rounding down keeps the bounds inside
  // the canvas.
  if (viewport.Scale >= 2) viewport.Scale = std::floor(viewport.Scale);
  viewport.Left = ABounds.Left + width / 2 - ACanvas.width() / 2.0 / viewport.Scale;
  viewport.Top = ABounds.Top + height / 2 - ACanvas.height() / 2.0 / viewport.Scale;
  return viewport;
}
