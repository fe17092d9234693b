/*
 * Holds the rows of the file list for Qt's views and sorts them. Sorting happens in two steps:
 * SortedOrder computes a permutation of row numbers, then MoveRowsInto moves the rows by it. New
 * rows arrive through a model reset, while a new sort state is a layout change that keeps the
 * views' persistent indexes on their rows.
 */
#include "u_FileListModel.h"

#include <algorithm>
#include <numeric>

#include "u_FileListCells.h"

// Column 0 switches sorting off (-1) but keeps the direction for the next click. From column 2
// descending, a click on 3 gives 3 descending, and a second click gives 3 ascending.
TFileListSortState SortStateAfterHeaderClick(TFileListSortState ACurrent, int AClickedColumn) {
  if (AClickedColumn == 0) return {-1, ACurrent.Order};
  if (AClickedColumn == ACurrent.Column) {
    const auto flipped =
        ACurrent.Order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    return {AClickedColumn, flipped};
  }
  return {AClickedColumn, ACurrent.Order};
}

QColor ColorFromWindowsColor(int32_t AColor) {
  const auto value = static_cast<uint32_t>(AColor);
  // Red is in the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}

TFileListModel::TFileListModel(char ADecimalSeparator, QObject* AParent)
    : QAbstractTableModel(AParent), FDecimalSeparator(ADecimalSeparator), FColors{} {}

void TFileListModel::SetColumnNames(const std::array<QString, ColumnCount>& ANames) {
  FColumnNames = ANames;
  emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void TFileListModel::SetColors(const TColorsRec& AColors) {
  FColors = AColors;
  // With no rows there is no valid index to report, and row -1 would be named as the last.
  if (!FRows.empty()) emit dataChanged(index(0, 0), index(RowCount() - 1, ColumnCount - 1));
}

void TFileListModel::SetRows(std::vector<TTreeNodeRec>&& ARows) {
  beginResetModel();
  FRows = std::move(ARows);
  // Sorted inside the reset, so views never see the unsorted rows and no persistent indexes need
  // to be moved.
  if (FSortState.Column >= 0) MoveRowsInto(SortedOrder());
  endResetModel();
}

void TFileListModel::Clear() { SetRows({}); }

void TFileListModel::SetSortState(TFileListSortState AState) {
  FSortState = AState;
  // Switching sorting off leaves the rows as they are; the order in which they were first given is
  // not kept.
  if (FSortState.Column < 0 || FRows.empty()) return;
  // This signal must come before any row moves, as views save their indexes on it.
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  ApplyOrder(SortedOrder());
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

std::vector<int> TFileListModel::SortedOrder() const {
  std::vector<int> order(FRows.size());
  std::iota(order.begin(), order.end(), 0);
  const int column = FSortState.Column;
  const bool descending = FSortState.Order == Qt::DescendingOrder;
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const int result =
        CompareFileListRows(FRows[static_cast<size_t>(a)], FRows[static_cast<size_t>(b)], column);
    // Descending swaps the comparison instead of negating it: equal rows must compare false both
    // ways for the sort, and they keep their present order in either direction.
    return descending ? result > 0 : result < 0;
  });
  return order;
}

// AOrder lists old row numbers by new place; the result is the inverse, new places by old row
// number. {2, 0, 1} returns {1, 2, 0}: old row 0 is now at 1. AOrder must name each row once,
// since rows are moved out.
std::vector<int> TFileListModel::MoveRowsInto(const std::vector<int>& AOrder) {
  std::vector<int> newPosition(AOrder.size());
  std::vector<TTreeNodeRec> sorted;
  sorted.reserve(FRows.size());
  for (size_t to = 0; to < AOrder.size(); ++to) {
    newPosition[static_cast<size_t>(AOrder[to])] = static_cast<int>(to);
    sorted.push_back(std::move(FRows[static_cast<size_t>(AOrder[to])]));
  }
  FRows = std::move(sorted);
  return newPosition;
}

// Puts the rows into AOrder and carries the persistent indexes along.
void TFileListModel::ApplyOrder(const std::vector<int>& AOrder) {
  const std::vector<int> newPosition = MoveRowsInto(AOrder);
  const QModelIndexList persistent = persistentIndexList();
  QModelIndexList moved;
  moved.reserve(persistent.size());
  for (const QModelIndex& old : persistent) {
    // The old indexes still carry the row numbers from before the move, which is what newPosition
    // is looked up by.
    moved.append(index(newPosition[static_cast<size_t>(old.row())], old.column()));
  }
  changePersistentIndexList(persistent, moved);
}

QColor TFileListModel::RowColor(const TTreeNodeRec& ARow) const {
  switch (ARow.VerifyStatus) {
    case vsOK:
      return ColorFromWindowsColor(ARow.IsChanged ? FColors.ColorForChanged : FColors.ColorForOK);
    case vsError:
    case vsBusy:
      return ColorFromWindowsColor(FColors.ColorForErr);
    // Covers vsNone and vsAborted. The changed flag matters for vsOK alone.
    default:
      return ColorFromWindowsColor(FColors.ColorForUnk);
  }
}

int TFileListModel::rowCount(const QModelIndex& AParent) const {
  // Rows of a table have no children, so a valid parent gets 0.
  return AParent.isValid() ? 0 : RowCount();
}

int TFileListModel::columnCount(const QModelIndex& AParent) const {
  return AParent.isValid() ? 0 : ColumnCount;
}

QVariant TFileListModel::data(const QModelIndex& AIndex, int ARole) const {
  // Also turns away indexes of another model or out of range, so Row gets an existing row number.
  if (!checkIndex(AIndex, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
    return {};
  }
  const TTreeNodeRec& row = Row(AIndex.row());
  switch (ARole) {
    case Qt::DisplayRole:
      return QString::fromStdString(
          GetFileListCellText(row, AIndex.column(), AIndex.row(), FDecimalSeparator));
    case Qt::BackgroundRole:
      return RowColor(row);
    case Qt::TextAlignmentRole:
      if (AIndex.column() == ColumnSize) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    default:
      return {};
  }
}

QVariant TFileListModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const {
  // The range check guards the array access below; row headers get no data.
  if (AOrientation != Qt::Horizontal || ASection < 0 || ASection >= ColumnCount) return {};
  if (ARole == Qt::DisplayRole) return FColumnNames[static_cast<size_t>(ASection)];
  if (ARole == Qt::TextAlignmentRole) return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}
