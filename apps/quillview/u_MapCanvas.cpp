/*
 * Drags and wheel turns change FViewport and ask for a repaint; paintEvent then draws the whole
 * level from the model into FImage and copies that to the widget. Hit testing runs the other way,
 * from a pixel through the viewport to an area of blocks that the model searches, and serves both
 * the tooltip and the click. A fit asked for too early stays in FFitPending until a show or resize
 * event can make it.
 */
#include "u_MapCanvas.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "u_MapRaster.h"

namespace {

constexpr double kWheelStep = 1.25;  // the scale's factor per notch of the wheel
constexpr QRgb kHintColor = qRgb(0xD8, 0xDE, 0xE9);

// Returns the block that holds map coordinate AValue, within 32 bits.
int32_t BlockOf(double AValue) {
  // The clamp comes before the cast because converting a double beyond the int32_t range is
  // undefined. Rounding down puts -0.5 in block -1, where a bare cast would give 0.
  return static_cast<int32_t>(std::clamp(std::floor(AValue), double(INT32_MIN), double(INT32_MAX)));
}

}  // namespace

TMapCanvas::TMapCanvas(const TMapModel& AModel, TRowDescriber ADescribe, QWidget* AParent)
    : QWidget(AParent), FModel(AModel), FDescribe(std::move(ADescribe)) {
  // paintEvent covers the whole widget with FImage, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::OpenHandCursor);
  setMinimumSize(80, 60);
}

void TMapCanvas::SetZoom(int AZoom) {
  FZoom = AZoom;
  update();
}

// A canvas that was never shown, or lies in a shut pane, has no size of its own yet.
void TMapCanvas::Fit() {
  FFitPending = !isVisible() || width() <= 0 || height() <= 0;
  if (FFitPending) return;
  // A level without shown cells leaves the viewport as it was; the fit still counts as made.
  if (const std::optional<TMapBounds> bounds = FModel.Bounds(FZoom)) {
    FViewport = FitViewport(*bounds, size());
  }
  update();
}

// A marked cell, and a cell smaller than a pixel, is found within the pixels it is drawn on.
int TMapCanvas::RowAtPoint(QPoint APoint) const {
  // At Scale 0.5 with Left 0, a mark of 3 pixels gives a reach of 1, so pixel 10 covers canvas 9
  // to 12 and blocks 18 to 23.
  const double reach = FViewport.Scale < kMapMarkSize ? (kMapMarkSize - 1) / 2.0 : 0;
  const QPointF first = FViewport.ToMap(QPointF(APoint) - QPointF(reach, reach));
  const QPointF last = FViewport.ToMap(QPointF(APoint) + QPointF(reach + 1, reach + 1));
  // The far edge already belongs to the next pixel, so nextafter steps just below it: 24 becomes
  // block 23.
  const TMapBounds area{BlockOf(first.x()), BlockOf(first.y()),
                        BlockOf(std::nextafter(last.x(), first.x())),
                        BlockOf(std::nextafter(last.y(), first.y()))};
  return FModel.RowAt(FZoom, area);
}

bool TMapCanvas::event(QEvent* AEvent) {
  if (AEvent->type() != QEvent::ToolTip) return QWidget::event(AEvent);
  const auto* help = static_cast<QHelpEvent*>(AEvent);
  const int row = RowAtPoint(help->pos());
  if (row < 0) {
    QToolTip::hideText();
    AEvent->ignore();
  } else {
    QToolTip::showText(help->globalPos(), FDescribe(row), this);
  }
  return true;
}

void TMapCanvas::paintEvent(QPaintEvent*) {
  if (FImage.size() != size()) FImage = QImage(size(), QImage::Format_RGB32);
  DrawMapLevel(FModel, FZoom, FViewport, FImage);
  QPainter painter(this);
  painter.drawImage(0, 0, FImage);
  if (FZoom == 0) {
    painter.setPen(QColor(kHintColor));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap,
                     QStringLiteral("No tile files listed: scan a cache."));
  }
}

void TMapCanvas::resizeEvent(QResizeEvent* AEvent) {
  QWidget::resizeEvent(AEvent);
  if (FFitPending) Fit();
}

void TMapCanvas::showEvent(QShowEvent* AEvent) {
  QWidget::showEvent(AEvent);
  if (FFitPending) Fit();
}

void TMapCanvas::mousePressEvent(QMouseEvent* AEvent) {
  if (AEvent->button() != Qt::LeftButton) return QWidget::mousePressEvent(AEvent);
  FPressed = true;
  FDragging = false;
  FPressedAt = FDraggedTo = AEvent->position().toPoint();
}

void TMapCanvas::mouseMoveEvent(QMouseEvent* AEvent) {
  if (!FPressed) return QWidget::mouseMoveEvent(AEvent);
  const QPoint at = AEvent->position().toPoint();
  if (!FDragging && (at - FPressedAt).manhattanLength() < QApplication::startDragDistance()) return;
  if (!FDragging) setCursor(Qt::ClosedHandCursor);
  FDragging = true;
  // FDraggedTo still holds the press point on the first move past the drag distance, so the map
  // catches up with the pointer at once.
  FViewport.PanBy(at - FDraggedTo);
  FDraggedTo = at;
  update();
}

void TMapCanvas::mouseReleaseEvent(QMouseEvent* AEvent) {
  if (AEvent->button() != Qt::LeftButton || !FPressed) return QWidget::mouseReleaseEvent(AEvent);
  FPressed = false;
  // A press that became a drag ends without a click, even when it is released where it began.
  if (FDragging) {
    FDragging = false;
    setCursor(Qt::OpenHandCursor);
    return;
  }
  const int row = RowAtPoint(AEvent->position().toPoint());
  if (row >= 0) emit CellClicked(row);
}

void TMapCanvas::wheelEvent(QWheelEvent* AEvent) {
  // Qt reports 120 for one notch of a common wheel; finer devices send less, so 60 is half a notch
  // and scales by about 1.118.
  const double notches = AEvent->angleDelta().y() / 120.0;
  if (notches == 0) return QWidget::wheelEvent(AEvent);
  FViewport.ZoomAt(AEvent->position(), std::pow(kWheelStep, notches));
  update();
}
