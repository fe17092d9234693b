/*
 * Carries changes between the file list, the map model, the canvas and the controls. Each change
 * to the list goes into FModel first, because the zoom box, legend and canvas are all filled from
 * it. The level wanted, FChosenZoom, is kept apart from the level shown, which the canvas holds,
 * so a chosen level that has no files yet appears once it gets some. A clicked cell only changes
 * the tree's selection, whose signal then brings the frame back to the map.
 */
#include "u_MapView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

#include "u_FileListModel.h"
#include "u_MapCanvas.h"
#include "u_MapRaster.h"

namespace {

constexpr int kGap = 6;

// Returns "N files" with the locale's digit groups; "1 file".
QString FilesText(int64_t AFiles) {
  return QLocale().toString(static_cast<qlonglong>(AFiles)) +
         (AFiles == 1 ? QStringLiteral(" file") : QStringLiteral(" files"));
}

// Returns the legend's entry of a status: a square of its colour on the map's background,
// its name and its number of files.
QString LegendEntry(QRgb AColor, const std::string& AName, int64_t ACount) {
  // One arg call with four texts fills all places in a single pass, so a percent sign in AName is
  // not taken for a place marker.
  return QStringLiteral(
             "<span style=\"background-color:%1; color:%2\">&nbsp;&#9632;&nbsp;</span>"
             "&nbsp;%3&nbsp;%4")
      .arg(QColor(kMapBackground).name(), QColor(AColor).name(), QString::fromStdString(AName),
           QLocale().toString(static_cast<qlonglong>(ACount)));
}

}  // namespace

TMapView::TMapView(TFileListModel* AList, QTreeView* ATree, QWidget* AParent)
    : QWidget(AParent), FList(AList), FTree(ATree), FModel(*AList) {
  cmbZoom = new QComboBox(this);
  cmbZoom->setObjectName(QStringLiteral("cmbZoom"));
  cmbZoom->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  btnFit = new QPushButton(QStringLiteral("Fit"), this);
  btnFit->setObjectName(QStringLiteral("btnFit"));
  FCanvas = new TMapCanvas(
      FModel, [this](int ARow) { return DescribeRow(ARow); }, this);
  FCanvas->setObjectName(QStringLiteral("FMapCanvas"));
  lblLegend = new QLabel(this);
  lblLegend->setObjectName(QStringLiteral("lblLegend"));
  lblLegend->setTextFormat(Qt::RichText);
  lblLegend->setWordWrap(true);

  auto* top = new QHBoxLayout;
  top->setSpacing(kGap);
  top->addWidget(new QLabel(QStringLiteral("Zoom:"), this));
  top->addWidget(cmbZoom);
  top->addWidget(btnFit);
  top->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kGap, kGap, kGap, kGap);
  layout->setSpacing(kGap);
  layout->addLayout(top);
  layout->addWidget(FCanvas, 1);
  layout->addWidget(lblLegend);

  connect(cmbZoom, &QComboBox::currentIndexChanged, this, &TMapView::cmbZoomChange);
  connect(btnFit, &QPushButton::clicked, FCanvas, &TMapCanvas::Fit);
  connect(FCanvas, &TMapCanvas::CellClicked, this, &TMapView::CellClicked);
  connect(FList, &QAbstractItemModel::modelReset, this, &TMapView::ListReset);
  connect(FList, &QAbstractItemModel::layoutChanged, this, &TMapView::ListReordered);
  connect(FList, &QAbstractItemModel::dataChanged, this, &TMapView::ListChanged);
  connect(FList, &QAbstractItemModel::rowsInserted, this, &TMapView::ListInserted);
  // ATree must already show AList here: a view has no selection model before its model is set, and
  // setting another model later would replace the one connected.
  connect(FTree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TMapView::ListSelectionChanged);
  // Rows that the list already holds will not be announced by a signal, so the first fill is made
  // directly.
  ListReset();
}

void TMapView::SetColors(const TColorsRec& AColors) {
  FModel.SetColors(AColors);
  RefreshLegend();
  FCanvas->update();
}

void TMapView::SetShowOptions(TListShowOptions AShow) {
  // The zoom box needs no refresh, as its numbers include hidden files.
  FModel.SetShowOptions(AShow);
  RefreshLegend();
  FCanvas->update();
}

void TMapView::SetZoom(int AZoom) {
  FChosenZoom = AZoom;
  // The view is fitted only when another level comes up, so choosing the level already shown keeps
  // the user's pan and zoom.
  if (RefreshLevels()) FCanvas->Fit();
  RefreshLegend();
}

int TMapView::Zoom() const { return FCanvas->Zoom() ? FCanvas->Zoom() : FChosenZoom; }

void TMapView::ListReset() {
  FModel.Rebuild();
  RefreshLevels();
  RefreshLegend();
  FCanvas->Fit();
}

// The rows moved: their cells are taken again, and the selection's rows with them.
void TMapView::ListReordered() {
  // Rebuild clears every Selected flag, so the selection must be applied after it; that call also
  // repaints the canvas. A new order leaves the counts alone, so the box and legend stay as they
  // are.
  FModel.Rebuild();
  ListSelectionChanged();
}

void TMapView::ListChanged(const QModelIndex& ATopLeft, const QModelIndex& ABottomRight) {
  FModel.RowsChanged(ATopLeft.row(), ABottomRight.row());
  RefreshLegend();
  FCanvas->update();
}

void TMapView::ListInserted(const QModelIndex&, int AFirst, int ALast) {
  FModel.RowsInserted(AFirst, ALast);
  // Rows added to the level on view leave the viewport where the user put it.
  if (RefreshLevels()) FCanvas->Fit();
  RefreshLegend();
  FCanvas->update();
}

void TMapView::ListSelectionChanged() {
  std::vector<std::pair<int, int>> ranges;
  for (const QItemSelectionRange& range : FTree->selectionModel()->selection()) {
    ranges.emplace_back(range.top(), range.bottom());
  }
  FModel.SetSelection(ranges);
  FCanvas->update();
}

bool TMapView::RefreshLevels() {
  const std::vector<TMapLevel> levels = FModel.Levels();
  // Clearing and refilling the box would otherwise emit currentIndexChanged, and cmbZoomChange
  // would overwrite FChosenZoom with a level the user did not pick.
  const QSignalBlocker blocker(cmbZoom);
  cmbZoom->clear();
  for (const TMapLevel& level : levels) {
    cmbZoom->addItem(QStringLiteral("z%1: %2").arg(level.Zoom).arg(FilesText(level.Files)),
                     level.Zoom);
  }
  int index = cmbZoom->findData(FChosenZoom);
  if (index < 0 && !levels.empty()) {
    // max_element returns the first of equals, so the lower zoom wins: with z3 holding 10 files
    // and z5 and z7 holding 40 each, z5 is shown. FChosenZoom is not changed by this fallback.
    const auto most =
        std::max_element(levels.begin(), levels.end(),
                         [](const auto& a, const auto& b) { return a.Files < b.Files; });
    index = static_cast<int>(most - levels.begin());
  }
  cmbZoom->setCurrentIndex(index);
  // Box items and levels are in the same order, so one index serves both. Without levels the index
  // is -1 and the canvas gets zoom 0, for which it paints its hint.
  const int zoom = index < 0 ? 0 : levels[static_cast<size_t>(index)].Zoom;
  if (zoom == FCanvas->Zoom()) return false;
  FCanvas->SetZoom(zoom);
  return true;
}

void TMapView::RefreshLegend() {
  // The canvas must have its new zoom before this runs. With no level shown this reads level 0,
  // whose counts are always zero because Count skips it.
  const TMapStatusCounts counts = FModel.StatusCounts(FCanvas->Zoom());
  QStringList entries;
  for (int status = 0; status < kMapStatusCount; ++status) {
    const auto mapStatus = static_cast<TMapStatus>(status);
    const int64_t count = counts[static_cast<size_t>(status)];
    // The unknown status takes up room in the legend only when a shown file has it.
    if (mapStatus == msUnknown && count == 0) continue;
    entries << LegendEntry(FModel.StatusColor(mapStatus), TMapModel::StatusText(mapStatus), count);
  }
  lblLegend->setText(entries.join(QStringLiteral("&nbsp;&nbsp; ")));
}

void TMapView::cmbZoomChange(int AIndex) {
  // Refills block the box's signals, so a change that arrives here comes from outside
  // RefreshLevels and becomes the lasting choice.
  FChosenZoom = cmbZoom->itemData(AIndex).toInt();
  FCanvas->SetZoom(FChosenZoom);
  FCanvas->Fit();
  RefreshLegend();
}

void TMapView::CellClicked(int ARow) {
  const QModelIndex index = FList->index(ARow, 0);
  // Replaces the whole selection with this row; the resulting selectionChanged signal reaches
  // ListSelectionChanged, which frames the cell.
  FTree->selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  FTree->scrollTo(index);
}

QString TMapView::DescribeRow(int ARow) const {
  const auto text = [&](int AColumn) {
    // Texts come from the list's model by column, so the tooltip words them as the list does.
    return FList->data(FList->index(ARow, AColumn)).toString().trimmed();
  };
  const QString verified = text(flcVerified);
  const TMapCell& cell = FModel.Cells()[static_cast<size_t>(ARow)];
  return QStringLiteral("%1\nStatus: %2\nSize: %3\nVerified: %4\nBlock X %5, Y %6 of z%7")
      .arg(text(flcFileName), text(flcStatus), text(flcSize),
           verified.isEmpty() ? QStringLiteral("never") : verified)
      .arg(cell.X)
      .arg(cell.Y)
      .arg(cell.Zoom);
}
