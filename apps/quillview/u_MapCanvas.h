// TMapCanvas: one zoom level of the map model on screen. It draws the level through an
// image of its own size (DrawMapLevel), pans on a drag, zooms about the pointer on the
// wheel, fits the level's cells into view, names the file under the pointer in a tooltip
// (its owner writes the text) and reports a click on a cell.
#pragma once

#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>

#include "u_MapModel.h"
#include "u_MapViewport.h"

class TMapCanvas : public QWidget {
  Q_OBJECT

 public:
  // Returns the tooltip of the file in row ARow.
  using TRowDescriber = std::function<QString(int ARow)>;

  // REQUIRES: AModel outlives the canvas.
  TMapCanvas(const TMapModel& AModel, TRowDescriber ADescribe, QWidget* AParent = nullptr);

  // Shows level AZoom (a zoom folder's number), 0 none.
  void SetZoom(int AZoom);
  int Zoom() const { return FZoom; }
  // Fits the level's shown cells into view; while the canvas has no size, once it has one.
  void Fit();
  const TMapViewport& Viewport() const { return FViewport; }
  // Returns the row of the cell drawn at canvas pixel APoint, -1 when none is.
  int RowAtPoint(QPoint APoint) const;

 signals:
  void CellClicked(int ARow);

 protected:
  bool event(QEvent* AEvent) override;
  void paintEvent(QPaintEvent* AEvent) override;
  void resizeEvent(QResizeEvent* AEvent) override;
  void showEvent(QShowEvent* AEvent) override;
  void mousePressEvent(QMouseEvent* AEvent) override;
  void mouseMoveEvent(QMouseEvent* AEvent) override;
  void mouseReleaseEvent(QMouseEvent* AEvent) override;
  void wheelEvent(QWheelEvent* AEvent) override;

 private:
  const TMapModel& FModel;
  TRowDescriber FDescribe;
  int FZoom = 0;
  TMapViewport FViewport;
  bool FFitPending = true;
  QImage FImage;  // the drawn level, the canvas's size
  bool FPressed = false;
  bool FDragging = false;
  QPoint FPressedAt;
  QPoint FDraggedTo;
};
