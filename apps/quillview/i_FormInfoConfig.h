// IFormInfoConfig: the persistent settings of the inspector window (bounds, row colours,
// column layout, show options and sort state, last cache path, the view shown beside the
// list). The getters return copies;
// the setters replace a whole record in memory and write nothing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "t_FileListColumns.h"
#include "t_ViewKinds.h"

// A rectangle in screen pixels.
struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  // Return right minus left and bottom minus top as the 32 bits that the settings store,
  // computed in 64 bits so that no stored pair overflows.
  int32_t Width() const { return static_cast<int32_t>(int64_t{Right} - Left); }
  int32_t Height() const { return static_cast<int32_t>(int64_t{Bottom} - Top); }
  bool operator==(const TRect&) const = default;
};

// Row colours as Windows colour values (0x00BBGGRR: red in the low byte).
struct TColorsRec {
  int32_t ColorForOK = 0x00F2FFEC;       // pale green
  int32_t ColorForErr = 0x00ECECFF;      // pale red
  int32_t ColorForChanged = 0x00FFF2EC;  // pale blue
  int32_t ColorForUnk = 0x00F2F2F2;      // light grey
  bool operator==(const TColorsRec&) const = default;
};

inline constexpr size_t kTreeColumnCount = kFileListColumnCount;
// The column widths that are taken from the settings; others give the default width.
inline constexpr int32_t kTreeColumnWidthMin = 16;
inline constexpr int32_t kTreeColumnWidthMax = 10000;

// Captions, widths and display positions of the five list columns.
struct TTreeColumnsState {
  struct TColumnState {
    int32_t Width = 0;     // pixels
    int32_t Position = 0;  // display position
    bool operator==(const TColumnState&) const = default;
  };
  std::array<std::string, kTreeColumnCount> Name = DefaultNames();
  std::array<TColumnState, kTreeColumnCount> State = {
      {{50, 0}, {300, 1}, {80, 2}, {80, 3}, {150, 4}}};
  bool operator==(const TTreeColumnsState&) const = default;

  // Returns the list's column names, the captions' defaults.
  static std::array<std::string, kTreeColumnCount> DefaultNames() {
    std::array<std::string, kTreeColumnCount> names;
    for (size_t i = 0; i < names.size(); ++i) names[i] = kFileListColumnNames[i];
    return names;
  }
};

// Show options and sort state of the list.
struct TTreeShowOptRec {
  bool ShowWithOkStatus = true;
  bool ShowWithUnkStatus = true;
  int32_t SortColumn = -1;    // -1: not sorted; else 1 to 4 ("Num" never sorts)
  int32_t SortDirection = 0;  // 0 ascending, 1 descending
  bool operator==(const TTreeShowOptRec&) const = default;
};

// The map's zoom levels: the number N of a zoom folder "zN", which holds zoom level N - 1.
inline constexpr int32_t kMapZoomMin = 1;
inline constexpr int32_t kMapZoomMax = 255;
// The list widths beside another view that are taken from the settings.
inline constexpr int32_t kSplitterPosMin = 16;
inline constexpr int32_t kSplitterPosMax = 10000;

// The view shown, the map's zoom level and the splitter's place.
struct TViewsRec {
  int32_t View = vkList;  // a TViewKind
  // 0: none chosen (the map shows the level with the most files); else kMapZoomMin to
  // kMapZoomMax.
  int32_t MapZoom = 0;
  int32_t SplitterPos = 360;  // pixels: the list's width while another view is beside it
  bool operator==(const TViewsRec&) const = default;
};

class IFormInfoConfig {
 public:
  virtual ~IFormInfoConfig() = default;
  virtual TRect GetBoundsRect() const = 0;
  virtual void SetBoundsRect(const TRect& AValue) = 0;
  virtual TColorsRec GetTreeColors() const = 0;
  virtual void SetTreeColors(const TColorsRec& AValue) = 0;
  virtual TTreeColumnsState GetTreeColumnsState() const = 0;
  virtual void SetTreeColumnsState(const TTreeColumnsState& AValue) = 0;
  virtual TTreeShowOptRec GetTreeShowOpt() const = 0;
  virtual void SetTreeShowOpt(const TTreeShowOptRec& AValue) = 0;
  virtual std::string GetCachePath() const = 0;
  virtual void SetCachePath(const std::string& AValue) = 0;
  virtual TViewsRec GetViews() const = 0;
  virtual void SetViews(const TViewsRec& AValue) = 0;
};

using IFormInfoConfigPtr = std::shared_ptr<IFormInfoConfig>;
