// Fitting stored window bounds onto the screens: a stored rectangle that lies in the
// available area of a screen is kept; any other is made no larger than that area and
// moved into it, so the whole window can be seen and reached. The bounds are those of the
// window with its frame.
#pragma once

#include <QList>
#include <QRect>
#include <QSize>

#include "i_FormInfoConfig.h"

// Returns the bounds to show for the stored ABounds. AAvailable holds the available areas
// of the screens, the primary first; the screen is the one that ABounds overlaps most,
// else the primary. A width or height below AMinimum is raised to it, one above the area
// is cut to the area. All arithmetic is 64-bit, so any stored values are safe.
// REQUIRES: AAvailable is not empty and its areas are not empty.
QRect FitBoundsToScreens(const TRect& ABounds, const QList<QRect>& AAvailable, QSize AMinimum);
