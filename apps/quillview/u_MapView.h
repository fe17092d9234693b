// TMapView: the map beside the file list. A box of the zoom levels present with their
// numbers of files, Fit, the canvas of the level chosen and a legend with the number of
// its files per status. It follows the list's model (reset, reordered, changed and new
// rows, as a scan and the actions make them) and the list's selection both ways: a click
// on a cell selects the file's row, and the selected rows are framed on the map.
#pragma once

#include <QString>
#include <QWidget>

#include "i_FormInfoConfig.h"
#include "u_ActionRows.h"
#include "u_MapModel.h"

class QComboBox;
class QLabel;
class QModelIndex;
class QPushButton;
class QTreeView;
class TFileListModel;
class TMapCanvas;

class TMapView : public QWidget {
  Q_OBJECT

 public:
  // REQUIRES: AList and ATree, which shows AList, outlive the view.
  TMapView(TFileListModel* AList, QTreeView* ATree, QWidget* AParent = nullptr);

  void SetColors(const TColorsRec& AColors);
  void SetShowOptions(TListShowOptions AShow);
  // Chooses level AZoom (a zoom folder's number, 0 none): it is shown whenever it holds
  // files, else the level with the most files is.
  void SetZoom(int AZoom);
  // Returns the level shown; while none is, the one chosen.
  int Zoom() const;
  const TMapModel& Model() const { return FModel; }

 private:
  void ListReset();
  void ListReordered();
  void ListChanged(const QModelIndex& ATopLeft, const QModelIndex& ABottomRight);
  void ListInserted(const QModelIndex& AParent, int AFirst, int ALast);
  void ListSelectionChanged();
  // Fills the zoom box and shows the level chosen, or the one with the most files; returns
  // whether the level shown changed.
  bool RefreshLevels();
  void RefreshLegend();
  void cmbZoomChange(int AIndex);
  void CellClicked(int ARow);
  QString DescribeRow(int ARow) const;

  TFileListModel* FList;
  QTreeView* FTree;
  TMapModel FModel;
  int FChosenZoom = 0;
  QComboBox* cmbZoom = nullptr;
  QPushButton* btnFit = nullptr;
  TMapCanvas* FCanvas = nullptr;
  QLabel* lblLegend = nullptr;
};
