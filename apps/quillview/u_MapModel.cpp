/*
 * Holds one cell per list row and, beside the cells, counts by zoom and status that must follow
 * every change of a cell's zoom or status. Rows are turned into cells by CellOf, and larger
 * batches go through TakeCells, which may parse on several threads but counts on the calling one.
 * Levels and StatusCounts read only the counts, while Bounds and RowAt walk all cells. Colours,
 * texts and show options come from the list's own functions, asked about a sample row of each
 * status.
 */
#include "u_MapModel.h"

#include <algorithm>
#include <thread>

#include "u_BerkeleyDBTools.h"
#include "u_CacheScan.h"
#include "u_FileListCells.h"

namespace {

// Rows taken on one thread at least; more rows are shared out among up to kMaxThreads.
constexpr size_t kRowsPerThread = 1 << 16;
constexpr size_t kMaxThreads = 8;

// Returns a row in the state of AStatus, which the list's colours and texts describe.
const TTreeNodeRec& StatusRow(TMapStatus AStatus) {
  // The sample rows are built once, at the first call, and shared afterwards, so the returned
  // reference stays valid.
  static const std::array<TTreeNodeRec, kMapStatusCount> rows = [] {
    std::array<TTreeNodeRec, kMapStatusCount> made;
    made[msOK].VerifyStatus = vsOK;
    made[msChanged].VerifyStatus = vsOK;
    made[msChanged].IsChanged = true;
    made[msError].VerifyStatus = vsError;
    made[msBusy].VerifyStatus = vsBusy;
    made[msAborted].VerifyStatus = vsAborted;
    made[msNone].VerifyStatus = vsNone;
    made[msUnknown].VerifyStatus = static_cast<TBerkeleyDBVerifyStatus>(vsBusy + 1);
    return made;
  }();
  return rows[AStatus];
}

// IsChanged matters only for a row that verified as OK; a changed row with an error stays msError.
// A value outside the named cases falls through to msUnknown.
TMapStatus MapStatusOf(const TTreeNodeRec& ARow) {
  switch (ARow.VerifyStatus) {
    case vsOK:
      return ARow.IsChanged ? msChanged : msOK;
    case vsError:
      return msError;
    case vsBusy:
      return msBusy;
    case vsAborted:
      return msAborted;
    case vsNone:
      return msNone;
  }
  return msUnknown;
}

// Returns the cell of ARow; one without a zoom when the name is no tile file name or its
// zoom folder's number does not fit.
TMapCell CellOf(const TTreeNodeRec& ARow, TBerkeleyDBFileNameParser& AParser) {
  TMapCell cell;
  cell.Status = MapStatusOf(ARow);
  // Zoom is stored as FZoom + 1 to keep 0 free for "no tile file". 254 becomes 255, the last index
  // of FCounts, but 255 would wrap to 0 in a uint8_t and is refused. The status is kept either
  // way.
  if (!HasBerkeleyDBFileExt(ARow.FileName) || !AParser.DoParse(ARow.FileName) ||
      AParser.FZoom == UINT8_MAX) {
    return cell;
  }
  cell.X = static_cast<int32_t>(AParser.FFileX);
  cell.Y = static_cast<int32_t>(AParser.FFileY);
  cell.Zoom = static_cast<uint8_t>(AParser.FZoom + 1);
  return cell;
}

}  // namespace

TMapModel::TMapModel(const TFileListModel& AList) : FList(AList) {
  // Only colours and show options are set here; the cells stay empty until Rebuild or
  // RowsInserted.
  SetColors(TColorsRec());
  SetShowOptions(TListShowOptions());
}

void TMapModel::Rebuild() {
  // Swapping with a new vector also gives back the old one's memory, which a resize would keep
  // after the list has shrunk.
  std::vector<TMapCell>(static_cast<size_t>(FList.RowCount())).swap(FCells);
  FCounts = {};
  TakeCells(0, FCells.size());
}

void TMapModel::RowsChanged(int AFirst, int ALast) {
  TBerkeleyDBFileNameParser parser;
  for (int row = AFirst; row <= ALast; ++row) {
    TMapCell& cell = FCells[static_cast<size_t>(row)];
    // The old cell must leave the counts before it is overwritten: a row going from Busy to OK
    // takes 1 from msBusy here and adds 1 to msOK below.
    Count(cell, -1);
    // CellOf returns an unselected cell, so the selection is carried over by hand.
    const bool selected = cell.Selected;
    cell = CellOf(FList.Row(row), parser);
    cell.Selected = selected;
    Count(cell, 1);
  }
}

void TMapModel::RowsInserted(int AFirst, int ALast) {
  const size_t first = static_cast<size_t>(AFirst);
  const size_t count = static_cast<size_t>(ALast - AFirst + 1);
  // Grows by an eighth at least, so that memory stays near 12 bytes a file.
  if (FCells.capacity() < FCells.size() + count) {
    // With 800,000 cells at full capacity and 100 new rows this reserves 900,000, so the next
    // small inserts need not move the vector again.
    FCells.reserve(FCells.size() + std::max(count, FCells.size() / 8));
  }
  // Empty cells are put in first, which moves the later ones, with their selection, to their new
  // row numbers. Being uncounted, they need no Count of -1.
  FCells.insert(FCells.begin() + static_cast<ptrdiff_t>(first), count, TMapCell());
  TakeCells(first, first + count);
}

void TMapModel::TakeCells(size_t AFirst, size_t AEnd) {
  const auto take = [this](size_t AFrom, size_t ATo) {
    // The parser keeps its results in its own fields, so each thread needs one of its own.
    TBerkeleyDBFileNameParser parser;
    for (size_t row = AFrom; row < ATo; ++row) {
      FCells[row] = CellOf(FList.Row(static_cast<int>(row)), parser);
    }
  };
  const size_t count = AEnd - AFirst;
  // 200,000 rows give 3 threads where the processor has as many, with a share of 66,667 rows.
  // hardware_concurrency may return 0, which the clamp raises to 1.
  const size_t threads = std::clamp<size_t>(
      std::min<size_t>(count / kRowsPerThread, std::thread::hardware_concurrency()), 1,
      kMaxThreads);
  const size_t share = (count + threads - 1) / threads;
  {
    // The helpers write to separate rows, and leaving this block joins them, so all cells are
    // complete before they are counted.
    std::vector<std::jthread> helpers;
    for (size_t from = AFirst + share; from < AEnd; from += share) {
      helpers.emplace_back(take, from, std::min(from + share, AEnd));
    }
    take(AFirst, std::min(AFirst + share, AEnd));
  }
  for (size_t row = AFirst; row < AEnd; ++row) Count(FCells[row], 1);
}

void TMapModel::Count(const TMapCell& ACell, int64_t ADelta) {
  if (ACell.Zoom != 0) FCounts[ACell.Zoom][ACell.Status] += ADelta;
}

void TMapModel::SetColors(const TColorsRec& AColors) {
  for (int status = 0; status < kMapStatusCount; ++status) {
    FStatusColors[static_cast<size_t>(status)] =
        ::StatusColor(AColors, StatusRow(static_cast<TMapStatus>(status))).rgb();
  }
}

std::string TMapModel::StatusText(TMapStatus AStatus) {
  return GetFileListCellText(StatusRow(AStatus), flcStatus, 0);
}

bool TMapModel::IsMarked(TMapStatus AStatus) {
  return AStatus == msError || AStatus == msBusy || AStatus == msChanged;
}

void TMapModel::SetShowOptions(TListShowOptions AShow) {
  for (int status = 0; status < kMapStatusCount; ++status) {
    // Hiding a status leaves FCounts untouched; StatusCounts and IsDrawn apply FShown when they
    // are asked.
    FShown[static_cast<size_t>(status)] = IsListed(
        StatBucketOfRow(StatusRow(static_cast<TMapStatus>(status))), AShow.ShowOk, AShow.ShowUnk);
  }
}

void TMapModel::SetSelection(const std::vector<std::pair<int, int>>& ARanges) {
  for (TMapCell& cell : FCells) cell.Selected = false;
  for (const auto& [first, last] : ARanges) {
    // Ranges are cut to the list's rows. The cells must already match the list, since its row
    // count is the limit here.
    for (int row = std::max(first, 0); row <= last && row < FList.RowCount(); ++row) {
      FCells[static_cast<size_t>(row)].Selected = true;
    }
  }
}

std::vector<TMapLevel> TMapModel::Levels() const {
  std::vector<TMapLevel> levels;
  for (int zoom = kMapZoomMin; zoom <= kMapZoomMax; ++zoom) {
    const TMapStatusCounts& counts = FCounts[static_cast<size_t>(zoom)];
    int64_t files = 0;
    // Files of hidden statuses count too, so a level stays listed even when the show options hide
    // all its cells.
    for (const int64_t count : counts) files += count;
    if (files > 0) levels.push_back({zoom, files});
  }
  return levels;
}

TMapStatusCounts TMapModel::StatusCounts(int AZoom) const {
  TMapStatusCounts counts = FCounts[static_cast<size_t>(AZoom)];
  for (int status = 0; status < kMapStatusCount; ++status) {
    if (!IsShown(static_cast<TMapStatus>(status))) counts[static_cast<size_t>(status)] = 0;
  }
  return counts;
}

std::optional<TMapBounds> TMapModel::Bounds(int AZoom) const {
  std::optional<TMapBounds> bounds;
  for (const TMapCell& cell : FCells) {
    if (!IsDrawn(cell, AZoom)) continue;
    if (!bounds) {
      bounds = TMapBounds{cell.X, cell.Y, cell.X, cell.Y};
      continue;
    }
    bounds->Left = std::min(bounds->Left, cell.X);
    bounds->Top = std::min(bounds->Top, cell.Y);
    bounds->Right = std::max(bounds->Right, cell.X);
    bounds->Bottom = std::max(bounds->Bottom, cell.Y);
  }
  return bounds;
}

int TMapModel::RowAt(int AZoom, const TMapBounds& AArea) const {
  int found = -1;
  bool foundMarked = false;
  for (size_t row = 0; row < FCells.size(); ++row) {
    const TMapCell& cell = FCells[row];
    if (!IsDrawn(cell, AZoom) || cell.X < AArea.Left || cell.X > AArea.Right ||
        cell.Y < AArea.Top || cell.Y > AArea.Bottom) {
      continue;
    }
    const bool marked = IsMarked(cell.Status);
    // This follows the drawing order of DrawMapLevel, where marked cells come in a later pass.
    // With row 4 marked and row 9 not, row 4 is found; with neither marked, row 9 is.
    if (marked || !foundMarked) {
      found = static_cast<int>(row);
      foundMarked = marked;
    }
  }
  return found;
}
