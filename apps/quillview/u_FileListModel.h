// TFileListModel: the rows of the inspector's file list, one TTreeNodeRec each, as a Qt
// table model with the five columns Num, FileName, Status, Size and Verified. It renders
// cell texts, row colours and the Status cell's tooltip, and keeps the rows sorted by its
// sort state; it knows no view.
// Rows arrive in one reset (SetRows), never one insert per row.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QString>

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "i_FormInfoConfig.h"
#include "t_CacheScan.h"
#include "u_FileListCells.h"

// The list's sort state: a column index (-1 for none) and a direction.
struct TFileListSortState {
  int Column = -1;
  Qt::SortOrder Order = Qt::AscendingOrder;

  bool operator==(const TFileListSortState&) const = default;
};

// Returns the sort state after a click on the header of AClickedColumn: "Num" (0) switches
// sorting off, the sort column toggles the direction, another column takes the sort and
// keeps the direction.
TFileListSortState SortStateAfterHeaderClick(TFileListSortState ACurrent, int AClickedColumn);

// Returns the Windows colour value (0x00BBGGRR) as a QColor.
QColor ColorFromWindowsColor(int32_t AColor);

// Returns the colour of a file in ARow's state, for its row in the list and its cell on the
// map: OK or Changed, Error for error and busy, Unknown for the rest.
QColor StatusColor(const TColorsRec& AColors, const TTreeNodeRec& ARow);

class TFileListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int ColumnCount = kFileListColumnCount;

  // ADecimalSeparator is the one of the sizes in the Size column.
  explicit TFileListModel(char ADecimalSeparator = '.', QObject* AParent = nullptr);

  void SetColumnNames(const std::array<QString, ColumnCount>& ANames);
  void SetColors(const TColorsRec& AColors);

  // Replaces all rows in one reset; they are put in the current sort order.
  void SetRows(std::vector<TTreeNodeRec>&& ARows);
  void Clear();
  // Returns the row at position ARow of the current order. REQUIRES: 0 <= ARow < RowCount().
  const TTreeNodeRec& Row(int ARow) const { return FRows[static_cast<size_t>(ARow)]; }
  int RowCount() const { return static_cast<int>(FRows.size()); }
  // Returns the position of the row of AFileName in the current order, -1 when none.
  int FindRow(const std::string& AFileName) const;
  // Gives the row at position ARow the size and verification state of AState; its name
  // and place stay (it is sorted again at the next sort). REQUIRES: 0 <= ARow < RowCount().
  void UpdateRow(int ARow, const TTreeNodeRec& AState);
  // Appends rows after the last one, in one insert.
  void AppendRows(std::vector<TTreeNodeRec>&& ARows);

  TFileListSortState SortState() const { return FSortState; }
  // Sets the sort state and sorts the rows by it; equal rows keep their order, and with
  // no sort column the order stays as it is.
  void SetSortState(TFileListSortState AState);

  int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
  int columnCount(const QModelIndex& AParent = QModelIndex()) const override;
  QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
  QVariant headerData(int ASection, Qt::Orientation AOrientation,
                      int ARole = Qt::DisplayRole) const override;

 private:
  // Sorts the rows by the sort state, keeping ties in order; returns the new position of
  // every old position.
  std::vector<int> SortRows();
  // Sorts by FileName as CompareFileListRows compares names (CompareNatural), on the
  // names' natural-order keys, made once a row and held beside their positions, so that a
  // comparison is a byte compare in cache.
  std::vector<int> SortRowsByName();
  // Sorts by another column with CompareFileListRows, moving the rows themselves.
  std::vector<int> SortRowsByColumn();
  void MovePersistentIndexes(const std::vector<int>& ANewPosition);

  char FDecimalSeparator;
  std::array<QString, ColumnCount> FColumnNames;
  TColorsRec FColors;
  std::vector<TTreeNodeRec> FRows;
  TFileListSortState FSortState;
  // Position by file name, made when first asked after the rows or their order changed.
  mutable std::unordered_map<std::string_view, int> FPositions;
};
