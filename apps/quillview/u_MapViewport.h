// TMapViewport: where the map lies on the canvas: the scale in pixels per block and the
// map point at the canvas's top-left corner, in blocks (block X, Y covers the square from
// X, Y to X + 1, Y + 1); zooming about a point, panning, and fitting bounds into a canvas.
#pragma once

#include <QPointF>
#include <QSize>

#include "u_MapModel.h"

inline constexpr double kMapScaleMin = 1e-9;  // a level may span 2^31 blocks
inline constexpr double kMapScaleMax = 256;

struct TMapViewport {
  double Scale = 16;  // pixels per block
  double Left = 0;
  double Top = 0;

  QPointF ToCanvas(QPointF AMap) const {
    return {(AMap.x() - Left) * Scale, (AMap.y() - Top) * Scale};
  }
  QPointF ToMap(QPointF ACanvas) const {
    return {Left + ACanvas.x() / Scale, Top + ACanvas.y() / Scale};
  }
  // Multiplies the scale by AFactor, within kMapScaleMin to kMapScaleMax, keeping the map
  // point under ACanvas in its place.
  void ZoomAt(QPointF ACanvas, double AFactor);
  // Moves the map by ADelta canvas pixels.
  void PanBy(QPointF ADelta);
};

// Returns the viewport that shows ABounds whole in the middle of a canvas of ACanvas,
// with a margin around; a scale of 2 pixels or more is a whole number, so that all cells
// are the same size.
TMapViewport FitViewport(const TMapBounds& ABounds, QSize ACanvas);
