#include "u_FileListModel.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "ExplorerSort.h"

namespace {

// Returns the tooltip of ARow's cell in AColumn: on the Status cell what the status means,
// none elsewhere or where it says nothing more.
QVariant StatusToolTip(const TTreeNodeRec& ARow, int AColumn) {
  if (AColumn != flcStatus) return {};
  const std::string reason = GetFileListStatusReason(ARow);
  if (reason.empty()) return {};
  return QString::fromStdString(reason);
}

}  // namespace

TFileListSortState SortStateAfterHeaderClick(TFileListSortState ACurrent, int AClickedColumn) {
  if (AClickedColumn == flcNum) return {-1, ACurrent.Order};
  if (AClickedColumn == ACurrent.Column) {
    const auto flipped =
        ACurrent.Order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    return {AClickedColumn, flipped};
  }
  return {AClickedColumn, ACurrent.Order};
}

QColor ColorFromWindowsColor(int32_t AColor) {
  const auto value = static_cast<uint32_t>(AColor);
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}

QColor StatusColor(const TColorsRec& AColors, const TTreeNodeRec& ARow) {
  switch (ARow.VerifyStatus) {
    case vsOK:
      return ColorFromWindowsColor(ARow.IsChanged ? AColors.ColorForChanged : AColors.ColorForOK);
    case vsError:
    case vsBusy:
      return ColorFromWindowsColor(AColors.ColorForErr);
    default:
      return ColorFromWindowsColor(AColors.ColorForUnk);
  }
}

TFileListModel::TFileListModel(char ADecimalSeparator, QObject* AParent)
    : QAbstractTableModel(AParent), FDecimalSeparator(ADecimalSeparator) {}

void TFileListModel::SetColumnNames(const std::array<QString, ColumnCount>& ANames) {
  FColumnNames = ANames;
  emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void TFileListModel::SetColors(const TColorsRec& AColors) {
  FColors = AColors;
  if (!FRows.empty()) emit dataChanged(index(0, 0), index(RowCount() - 1, ColumnCount - 1));
}

void TFileListModel::SetRows(std::vector<TTreeNodeRec>&& ARows) {
  beginResetModel();
  FPositions.clear();
  FRows = std::move(ARows);
  if (FSortState.Column >= 0) SortRows();
  endResetModel();
}

void TFileListModel::Clear() { SetRows({}); }

void TFileListModel::SetSortState(TFileListSortState AState) {
  FSortState = AState;
  if (FSortState.Column < 0 || FRows.empty()) return;
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  FPositions.clear();
  MovePersistentIndexes(SortRows());
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int TFileListModel::FindRow(const std::string& AFileName) const {
  if (FPositions.empty()) {
    FPositions.reserve(FRows.size());
    for (size_t i = 0; i < FRows.size(); ++i) {
      FPositions.emplace(FRows[i].FileName, static_cast<int>(i));
    }
  }
  const auto it = FPositions.find(AFileName);
  return it == FPositions.end() ? -1 : it->second;
}

void TFileListModel::UpdateRow(int ARow, const TTreeNodeRec& AState) {
  TTreeNodeRec& row = FRows[static_cast<size_t>(ARow)];
  row.FileSize = AState.FileSize;
  row.IsChanged = AState.IsChanged;
  row.VerifyStatus = AState.VerifyStatus;
  row.VerifyResult = AState.VerifyResult;
  row.VerifyTime = AState.VerifyTime;
  emit dataChanged(index(ARow, 0), index(ARow, ColumnCount - 1));
}

void TFileListModel::AppendRows(std::vector<TTreeNodeRec>&& ARows) {
  if (ARows.empty()) return;
  beginInsertRows({}, RowCount(), RowCount() + static_cast<int>(ARows.size()) - 1);
  FPositions.clear();  // the names' storage may move
  for (TTreeNodeRec& row : ARows) FRows.push_back(std::move(row));
  endInsertRows();
}

namespace {

// A row's natural-order key (NaturalSortKey) on its way through a sort by name, beside
// the row's old position. The key's bytes are held as words, the first byte highest and
// zeros after the key, so that words compare as the bytes do. A key longer than Capacity is
// cut (Length kCut); two keys that are alike as far as they go are then told apart by their
// names.
struct TNameKey {
  static constexpr size_t Capacity = 32;
  static constexpr uint8_t kCut = 0xFF;
  uint64_t Words[Capacity / 8];
  int From;
  uint8_t Length;
};

TNameKey MakeNameKey(const std::string& AName, int AFrom) {
  unsigned char bytes[TNameKey::Capacity] = {};
  const size_t length = NaturalSortKey(AName, bytes, TNameKey::Capacity);
  TNameKey key;
  for (size_t word = 0; word < std::size(key.Words); ++word) {
    key.Words[word] = 0;
    for (size_t i = 0; i < 8; ++i) key.Words[word] = key.Words[word] << 8 | bytes[word * 8 + i];
  }
  key.From = AFrom;
  key.Length = length <= TNameKey::Capacity ? static_cast<uint8_t>(length) : TNameKey::kCut;
  return key;
}

// Returns negative, 0 or positive as CompareNatural does for the names of the keys' rows.
int CompareNameKeys(const TNameKey& A, const TNameKey& B, const std::vector<TTreeNodeRec>& ARows) {
  for (size_t word = 0; word < std::size(A.Words); ++word) {
    if (A.Words[word] != B.Words[word]) return A.Words[word] < B.Words[word] ? -1 : 1;
  }
  // A shorter key is the start of the other (kCut is above every length).
  if (A.Length != B.Length) return A.Length < B.Length ? -1 : 1;
  if (A.Length != TNameKey::kCut) return 0;
  return CompareNatural(ARows[static_cast<size_t>(A.From)].FileName,
                        ARows[static_cast<size_t>(B.From)].FileName);
}

// A row on its way through a sort by another column, beside its old position.
struct TTaggedRow {
  TTreeNodeRec Row;
  int From;
};

}  // namespace

std::vector<int> TFileListModel::SortRows() {
  return FSortState.Column == flcFileName ? SortRowsByName() : SortRowsByColumn();
}

std::vector<int> TFileListModel::SortRowsByName() {
  // The names lie scattered on the heap and the rows are read out of order, so each is
  // asked for a few turns ahead.
  constexpr size_t kAhead = 16;
  std::vector<TNameKey> keys;
  keys.reserve(FRows.size());
  for (size_t i = 0; i < FRows.size(); ++i) {
    if (i + kAhead < FRows.size()) __builtin_prefetch(FRows[i + kAhead].FileName.data());
    keys.push_back(MakeNameKey(FRows[i].FileName, static_cast<int>(i)));
  }
  // Ties are ordered by old position, so the order is that of a stable sort.
  const bool descending = FSortState.Order == Qt::DescendingOrder;
  std::sort(keys.begin(), keys.end(), [&](const TNameKey& a, const TNameKey& b) {
    const int result = CompareNameKeys(a, b, FRows);
    if (result == 0) return a.From < b.From;
    return descending ? result > 0 : result < 0;
  });
  std::vector<int> newPosition(keys.size());
  std::vector<TTreeNodeRec> sorted;
  sorted.reserve(FRows.size());
  for (size_t to = 0; to < keys.size(); ++to) {
    if (to + kAhead < keys.size()) {
      __builtin_prefetch(&FRows[static_cast<size_t>(keys[to + kAhead].From)]);
    }
    newPosition[static_cast<size_t>(keys[to].From)] = static_cast<int>(to);
    sorted.push_back(std::move(FRows[static_cast<size_t>(keys[to].From)]));
  }
  FRows = std::move(sorted);
  return newPosition;
}

std::vector<int> TFileListModel::SortRowsByColumn() {
  std::vector<TTaggedRow> tagged;
  tagged.reserve(FRows.size());
  for (size_t i = 0; i < FRows.size(); ++i) {
    tagged.push_back({std::move(FRows[i]), static_cast<int>(i)});
  }
  const int column = FSortState.Column;
  const bool descending = FSortState.Order == Qt::DescendingOrder;
  std::stable_sort(tagged.begin(), tagged.end(), [&](const TTaggedRow& a, const TTaggedRow& b) {
    const int result = CompareFileListRows(a.Row, b.Row, column);
    return descending ? result > 0 : result < 0;
  });
  std::vector<int> newPosition(tagged.size());
  for (size_t to = 0; to < tagged.size(); ++to) {
    newPosition[static_cast<size_t>(tagged[to].From)] = static_cast<int>(to);
    FRows[to] = std::move(tagged[to].Row);
  }
  return newPosition;
}

void TFileListModel::MovePersistentIndexes(const std::vector<int>& ANewPosition) {
  const QModelIndexList persistent = persistentIndexList();
  QModelIndexList moved;
  moved.reserve(persistent.size());
  for (const QModelIndex& old : persistent) {
    moved.append(index(ANewPosition[static_cast<size_t>(old.row())], old.column()));
  }
  changePersistentIndexList(persistent, moved);
}

int TFileListModel::rowCount(const QModelIndex& AParent) const {
  return AParent.isValid() ? 0 : RowCount();
}

int TFileListModel::columnCount(const QModelIndex& AParent) const {
  return AParent.isValid() ? 0 : ColumnCount;
}

QVariant TFileListModel::data(const QModelIndex& AIndex, int ARole) const {
  if (!checkIndex(AIndex, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
    return {};
  }
  const TTreeNodeRec& row = Row(AIndex.row());
  switch (ARole) {
    case Qt::DisplayRole:
      return QString::fromStdString(
          GetFileListCellText(row, AIndex.column(), AIndex.row(), FDecimalSeparator));
    case Qt::BackgroundRole:
      return StatusColor(FColors, row);
    case Qt::ToolTipRole:
      return StatusToolTip(row, AIndex.column());
    case Qt::TextAlignmentRole:
      if (AIndex.column() == flcSize) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    default:
      return {};
  }
}

QVariant TFileListModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const {
  if (AOrientation != Qt::Horizontal || ASection < 0 || ASection >= ColumnCount) return {};
  if (ARole == Qt::DisplayRole) return FColumnNames[static_cast<size_t>(ASection)];
  if (ARole == Qt::TextAlignmentRole) return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}
