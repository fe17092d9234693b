/*
 * Shows the tiles of the selected file as a grid of square cells. A change of selection, or the
 * view being shown, leads to ReadSelected, which starts a read on another thread; the finished
 * sheet is posted back to the window's thread and kept in FSheet by ShowSheet. ShowVersion then
 * builds the cells and the header from FSheet, so choosing another version decodes again but does
 * not read the file again. FReadNumber tells the current read from those it replaced.
 */
#include "u_TilesView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

#include "u_DateTime.h"
#include "u_FileListModel.h"

namespace {

constexpr int kGap = 4;
const QColor kBrokenColor(200, 40, 40);

QString TileTip(const TSheetTile& ATile) {
  const TTileRecord& record = ATile.Record;
  QString tip = QStringLiteral("Tile %1, %2 (zoom %3)")
                    .arg(record.Position.Column)
                    .arg(record.Position.Row)
                    .arg(record.Position.Zoom);
  // The tip of a faulty tile ends with the fault; its date, size and version are not given.
  if (ATile.Fault) return tip + QStringLiteral("\nBroken: ") + QString::fromStdString(*ATile.Fault);
  tip += QStringLiteral("\nDate: ") + QString::fromStdString(FormatDateTimeIso(record.Date));
  tip += QStringLiteral("\nSize: %1 bytes").arg(record.Body().size());
  if (record.Versioned) tip += QStringLiteral("\nVersion: %1").arg(record.Version);
  return tip;
}

// Returns the cell of ATile, decoded; a tile that fails the checks or the decode has none.
TTileCell MakeCell(const TSheetTile& ATile, int AColumn, int ARow) {
  TTileCell cell{AColumn, ARow, QImage(), TileTip(ATile)};
  if (ATile.Fault) return cell;
  const std::string_view body = ATile.Record.Body();
  // A failed load leaves the image null, which is how the canvas and the broken count recognise a
  // broken tile.
  if (!cell.Image.loadFromData(reinterpret_cast<const uchar*>(body.data()),
                               static_cast<int>(body.size()))) {
    cell.Tip += QStringLiteral("\nBroken: Qt cannot decode the image");
  }
  return cell;
}

}  // namespace

TTilesCanvas::TTilesCanvas(QWidget* AParent) : QWidget(AParent) {
  setMouseTracking(true);
  setMinimumSize(64, 64);
}

void TTilesCanvas::SetCells(std::vector<TTileCell> ACells, int AColumns, int ARows) {
  FCells = std::move(ACells);
  FColumns = AColumns;
  FRows = ARows;
  update();
}

QRect TTilesCanvas::CellRect(const TTileCell& ACell) const {
  // The largest whole side that fits both ways: 10 columns by 5 rows on 800 x 600 pixels give
  // min(80, 120) = 80. The inner max calls avoid dividing by zero when there are no cells. The
  // outer one keeps a cell visible when columns outnumber pixels: 1000 columns on 800 pixels get
  // side 1, and those from 800 on fall outside the widget.
  const int side =
      std::max(1, std::min(width() / std::max(1, FColumns), height() / std::max(1, FRows)));
  return {ACell.Column * side, ACell.Row * side, side, side};
}

int TTilesCanvas::CellAt(const QPoint& APoint) const {
  for (size_t i = 0; i < FCells.size(); ++i) {
    // Uses the same rectangle as paintEvent, so the hit matches the drawing. Neighbouring cells
    // share no pixel, since the right edge of a QRect is left + width - 1.
    if (CellRect(FCells[i]).contains(APoint)) return static_cast<int>(i);
  }
  return -1;
}

void TTilesCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (const TTileCell& cell : FCells) {
    const QRect rect = CellRect(cell);
    if (cell.Image.isNull()) {
      painter.fillRect(rect, kBrokenColor);
      painter.setPen(Qt::white);
      painter.drawLine(rect.topLeft(), rect.bottomRight());
      painter.drawLine(rect.topRight(), rect.bottomLeft());
    } else {
      painter.drawImage(rect, cell.Image);
    }
  }
}

bool TTilesCanvas::event(QEvent* AEvent) {
  if (AEvent->type() != QEvent::ToolTip) return QWidget::event(AEvent);
  // Qt delivers ToolTip events as QHelpEvent, which makes the cast valid.
  auto* help = static_cast<QHelpEvent*>(AEvent);
  const int cell = CellAt(help->pos());
  if (cell < 0) {
    QToolTip::hideText();
  } else {
    QToolTip::showText(help->globalPos(), FCells[static_cast<size_t>(cell)].Tip, this);
  }
  return true;
}

TTilesView::TTilesView(TFileListModel* AList, QTreeView* ATree, std::function<std::string()> ARoot,
                       std::string AExecutable, QWidget* AParent)
    : QWidget(AParent), FList(AList), FTree(ATree), FRoot(std::move(ARoot)),
      FExecutable(std::move(AExecutable)) {
  lblHeader = new QLabel(QStringLiteral("No file selected"), this);
  lblHeader->setObjectName(QStringLiteral("lblTilesHeader"));
  cmbVersion = new QComboBox(this);
  cmbVersion->setObjectName(QStringLiteral("cmbVersion"));
  cmbVersion->setVisible(false);
  FCanvas = new TTilesCanvas(this);
  FCanvas->setObjectName(QStringLiteral("FTilesCanvas"));
  auto* top = new QHBoxLayout();
  top->addWidget(lblHeader, 1);
  top->addWidget(cmbVersion);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kGap, kGap, kGap, kGap);
  layout->setSpacing(kGap);
  layout->addLayout(top);
  layout->addWidget(FCanvas, 1);
  // This signal also fires when code changes the index, which is why FillVersions blocks it.
  connect(cmbVersion, &QComboBox::currentIndexChanged, this, &TTilesView::ShowVersion);
  // The tree must have its model by now: before setModel it has no selection model, and a later
  // setModel would bring a new one that this connection does not follow.
  connect(FTree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TTilesView::ReadSelected);
}

// Members are destroyed before the QWidget base, so FRead joins its thread while there is still an
// object to post to. Qt discards calls that are still queued when the object goes.
TTilesView::~TTilesView() = default;

QString TTilesView::Header() const { return lblHeader->text(); }

void TTilesView::showEvent(QShowEvent* AEvent) {
  QWidget::showEvent(AEvent);
  // Catches up with a selection made while the view was hidden, which ReadSelected ignored.
  ReadSelected();
}

void TTilesView::ReadSelected() {
  if (!isVisible()) return;
  const QModelIndexList rows = FTree->selectionModel()->selectedRows();
  // With nothing selected, the last sheet stays on show.
  if (rows.isEmpty()) return;
  // Of several selected rows only the first in the list returned is read.
  const std::string file = FRoot() + FList->Row(rows.front().row()).FileName;
  if (file == FReading) return;
  FReading = file;
  lblHeader->setText(QStringLiteral("Reading ") + QString::fromStdString(file));
  const uint64_t number = ++FReadNumber;
  // The new read starts before the assignment destroys the old one, whose destructor makes the
  // window wait until the old thread has ended.
  FRead = std::make_unique<TTileSheetRead>(file, FExecutable, [this, number](TTileSheet&& ASheet) {
    QMetaObject::invokeMethod(
        this,
        [this, number, sheet = std::move(ASheet)]() mutable {
          // A sheet already queued when another file was chosen is dropped here: it carries number
          // 1 while FReadNumber is 2.
          if (number == FReadNumber) ShowSheet(std::move(sheet));
        },
        Qt::QueuedConnection);
  });
}

void TTilesView::ShowSheet(TTileSheet&& ASheet) {
  // Stored first, because the two calls below read FSheet. ShowVersion is called outright since
  // filling the box sends no signal.
  FSheet = std::move(ASheet);
  FillVersions();
  ShowVersion();
  emit SheetShown();
}

// The versions of a versioned file, the newest (the highest) first.
void TTilesView::FillVersions() {
  std::set<uint16_t, std::greater<>> versions;
  for (const TSheetTile& tile : FSheet.Tiles) {
    if (tile.Record.Versioned) versions.insert(tile.Record.Version);
  }
  // Clearing and adding items change the current index, and each change would run ShowVersion on a
  // half-filled box.
  const QSignalBlocker blocker(cmbVersion);
  cmbVersion->clear();
  for (const uint16_t version : versions) {
    // The first item added to the empty box becomes current, so the highest version is the one
    // shown first.
    cmbVersion->addItem(QStringLiteral("Version %1").arg(version), version);
  }
  cmbVersion->setVisible(!versions.empty());
}

void TTilesView::ShowVersion() {
  // Invalid when the box is empty, and then every tile is shown.
  const QVariant version = cmbVersion->currentData();
  std::vector<const TSheetTile*> shown;
  for (const TSheetTile& tile : FSheet.Tiles) {
    if (!version.isValid() || tile.Record.Version == version.toUInt()) shown.push_back(&tile);
  }
  // Start values that any tile replaces. Columns 5 to 8 give left 5 and right 8, so a tile at
  // column 7 goes to cell column 2 of 4.
  int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
  for (const TSheetTile* tile : shown) {
    left = std::min(left, tile->Record.Position.Column);
    top = std::min(top, tile->Record.Position.Row);
    right = std::max(right, tile->Record.Position.Column);
    bottom = std::max(bottom, tile->Record.Position.Row);
  }
  std::vector<TTileCell> cells;
  int broken = 0;
  for (const TSheetTile* tile : shown) {
    cells.push_back(
        MakeCell(*tile, tile->Record.Position.Column - left, tile->Record.Position.Row - top));
    // Counts both tiles that failed the checks and those Qt could not decode.
    if (cells.back().Image.isNull()) ++broken;
  }
  QString header = QStringLiteral("%1 tiles, %2 broken").arg(cells.size()).arg(broken);
  if (!FSheet.Error.empty()) {
    header += QStringLiteral(" - the file cannot be read: ") + QString::fromStdString(FSheet.Error);
  }
  lblHeader->setText(header);
  // Without tiles the start values are still in place and their difference would overflow an int,
  // hence the explicit 0.
  FCanvas->SetCells(std::move(cells), shown.empty() ? 0 : right - left + 1,
                    shown.empty() ? 0 : bottom - top + 1);
}
