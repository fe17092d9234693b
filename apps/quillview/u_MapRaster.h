// Drawing one zoom level of the map into an image, pixel by pixel: every shown cell as the
// square its block covers (at least a pixel, and a pixel apart from its neighbours once
// blocks are kMapGapScale pixels or more), then the marked ones (Error, Busy, Changed) again
// on top, at least kMapMarkSize pixels wide, then a frame around the selected ones; the rest
// is the background.
#pragma once

#include <QImage>

#include "u_MapModel.h"
#include "u_MapViewport.h"

inline constexpr QRgb kMapBackground = qRgb(0x2E, 0x34, 0x40);
inline constexpr QRgb kMapSelectionFrame = qRgb(0xFF, 0xA0, 0x00);
inline constexpr int kMapMarkSize = 3;
inline constexpr double kMapGapScale = 6;

// REQUIRES: AImage has the format QImage::Format_RGB32.
void DrawMapLevel(const TMapModel& AModel, int AZoom, const TMapViewport& AViewport,
                  QImage& AImage);
