// TMapModel: the listed files as a map. Every row of the file list that names a tile file
// has a cell at its zoom level and block X, Y (from its name, as the verification database
// takes them apart) with the row's status; the model keeps the files per level and per
// status, the show options and the selection that the map draws. Cell i belongs to row i,
// so the model follows the list by row position: it is told of new, changed and reordered
// rows and takes them from the list again. It knows no widget.
#pragma once

#include <QRgb>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "i_FormInfoConfig.h"
#include "u_ActionRows.h"
#include "u_FileListModel.h"

// A file's status as the map tells it apart, in the legend's order.
enum TMapStatus : uint8_t {
  msOK,
  msChanged,
  msError,
  msBusy,
  msAborted,
  msNone,
  msUnknown,  // a status value that no program writes
};
inline constexpr int kMapStatusCount = 7;

// One row's cell: 12 bytes.
struct TMapCell {
  int32_t X = 0;
  int32_t Y = 0;
  uint8_t Zoom = 0;  // the number N of the zoom folder "zN"; 0: the row names no tile file
  TMapStatus Status = msNone;
  bool Selected = false;
};

// A zoom level that holds files, with their number.
struct TMapLevel {
  int Zoom;
  int64_t Files;
  bool operator==(const TMapLevel&) const = default;
};

// The smallest block rectangle that holds some cells: their first and last X and Y.
struct TMapBounds {
  int32_t Left, Top, Right, Bottom;
  bool operator==(const TMapBounds&) const = default;
};

using TMapStatusCounts = std::array<int64_t, kMapStatusCount>;

class TMapModel {
 public:
  // REQUIRES: AList outlives the model.
  explicit TMapModel(const TFileListModel& AList);

  // Takes every row anew, after the list was reset or reordered; the selection is cleared.
  void Rebuild();
  // Takes the state of rows AFirst to ALast anew.
  void RowsChanged(int AFirst, int ALast);
  // Makes the cells of rows AFirst to ALast, just inserted into the list.
  void RowsInserted(int AFirst, int ALast);

  void SetColors(const TColorsRec& AColors);
  QRgb StatusColor(TMapStatus AStatus) const { return FStatusColors[AStatus]; }
  // Returns the list's text of the status: "OK", "Changed", ...
  static std::string StatusText(TMapStatus AStatus);
  // Returns whether cells of AStatus are drawn on top, never smaller than a mark: Error,
  // Busy and Changed.
  static bool IsMarked(TMapStatus AStatus);

  // The show options of the list: cells of a status they keep out of the list are hidden.
  void SetShowOptions(TListShowOptions AShow);
  bool IsShown(TMapStatus AStatus) const { return FShown[AStatus]; }
  // Returns whether ACell is drawn on the map of level AZoom: it is of the level, and shown.
  bool IsDrawn(const TMapCell& ACell, int AZoom) const {
    return ACell.Zoom == AZoom && AZoom != 0 && FShown[ACell.Status];
  }

  // Marks the cells of the rows in ARanges (first and last row of each) as selected, the
  // others not.
  void SetSelection(const std::vector<std::pair<int, int>>& ARanges);

  // Returns the cells, one per list row in the list's order.
  const std::vector<TMapCell>& Cells() const { return FCells; }
  // Returns the levels that hold files, ascending, with their number of files.
  std::vector<TMapLevel> Levels() const;
  // Returns the number of shown cells of level AZoom per status.
  TMapStatusCounts StatusCounts(int AZoom) const;
  // Returns the bounds of the shown cells of level AZoom; none when it shows none.
  std::optional<TMapBounds> Bounds(int AZoom) const;
  // Returns the row of the shown cell of level AZoom within AArea that is drawn on top:
  // the last marked one, else the last one; -1 when none is there.
  int RowAt(int AZoom, const TMapBounds& AArea) const;

 private:
  // Takes the cells of rows AFirst up to AEnd (not included) from the list, on a few
  // threads when there are many.
  void TakeCells(size_t AFirst, size_t AEnd);
  void Count(const TMapCell& ACell, int64_t ADelta);

  const TFileListModel& FList;
  std::vector<TMapCell> FCells;
  std::array<TMapStatusCounts, 256> FCounts{};  // of the cells by zoom and status
  std::array<QRgb, kMapStatusCount> FStatusColors{};
  std::array<bool, kMapStatusCount> FShown{};
};
