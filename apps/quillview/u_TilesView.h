// TTilesView: the tiles of the file selected in the list, beside it. A header line
// "K tiles, B broken", a choice of version for a versioned file (the newest first), and
// the canvas: each tile of the version drawn at its column and row within the rectangle
// the file's tiles span, decoded with Qt's image readers; a tile that fails the record or
// content checks, or that Qt cannot decode, is a marked cell; positions without a tile
// stay empty. Hover tells a tile's position, date, size and version, or why it is broken.
// The file is read through a contained worker on a thread (TTileSheetRead), only while
// the view is shown; a file that cannot be read says why in the header.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "u_TileSheet.h"

class QComboBox;
class QLabel;
class QTreeView;
class TFileListModel;

// One cell of the canvas: a decoded tile or a broken one (no image).
struct TTileCell {
  int Column = 0;  // within the rectangle the file's tiles span
  int Row = 0;
  QImage Image;
  QString Tip;
};

class TTilesCanvas : public QWidget {
 public:
  explicit TTilesCanvas(QWidget* AParent = nullptr);
  void SetCells(std::vector<TTileCell> ACells, int AColumns, int ARows);
  const std::vector<TTileCell>& Cells() const { return FCells; }
  // Returns the cell under APoint, -1 when none.
  int CellAt(const QPoint& APoint) const;

 protected:
  void paintEvent(QPaintEvent* AEvent) override;
  bool event(QEvent* AEvent) override;

 private:
  QRect CellRect(const TTileCell& ACell) const;

  std::vector<TTileCell> FCells;
  int FColumns = 0;
  int FRows = 0;
};

class TTilesView : public QWidget {
  Q_OBJECT

 public:
  // ARoot gives the root of the listed rows; AExecutable serves tile records jobs.
  // REQUIRES: AList and ATree, which shows AList, outlive the view.
  TTilesView(TFileListModel* AList, QTreeView* ATree, std::function<std::string()> ARoot,
             std::string AExecutable, QWidget* AParent = nullptr);
  ~TTilesView() override;

  // The file shown, "" while none is.
  const std::string& FileName() const { return FSheet.FileName; }
  QString Header() const;
  const TTilesCanvas& Canvas() const { return *FCanvas; }

 signals:
  // The file's sheet was read and is shown.
  void SheetShown();

 protected:
  void showEvent(QShowEvent* AEvent) override;

 private:
  // Reads the selected file, unless it is the one shown or being read.
  void ReadSelected();
  void ShowSheet(TTileSheet&& ASheet);
  void FillVersions();
  void ShowVersion();

  TFileListModel* FList;
  QTreeView* FTree;
  std::function<std::string()> FRoot;
  std::string FExecutable;
  std::string FReading;  // the file read or being read
  uint64_t FReadNumber = 0;
  std::unique_ptr<TTileSheetRead> FRead;
  TTileSheet FSheet;
  QLabel* lblHeader = nullptr;
  QComboBox* cmbVersion = nullptr;
  TTilesCanvas* FCanvas = nullptr;
};
