/*
 * Reads window bounds, colours, columns, show options, cache path and view settings from a
 * key-value section at construction and writes them back at destruction. The constructor first
 * puts the caller's defaults into the members. Each load step then offers the member's present
 * value as the default for its key, so a member is both fallback and target. The setters change
 * memory only, so a new value reaches the section when the object is destroyed. Load and Save use
 * FConfigData unchecked, which is why their callers test it first.
 */
#include "u_FormInfoConfig.h"

#include <array>
#include <cstdio>
#include <utility>

#include "u_ConfigValueConvert.h"
#include "u_MemIniFile.h"

namespace {

// Returns "$" and the colour's 32 bits as 8 upper-case hexadecimal digits.
std::string ColorToText(int32_t AColor) {
  char buf[16];
  // %X takes an unsigned value, so a negative colour prints as its bit pattern: 255 gives
  // "$000000FF" and -1 gives "$FFFFFFFF".
  std::snprintf(buf, sizeof buf, "$%08X", static_cast<uint32_t>(AColor));
  return buf;
}

std::string IndexedKey(const char* APrefix, size_t AIndex) {
  return APrefix + std::to_string(AIndex);
}

// Returns whether every position 0 to kTreeColumnCount - 1 is taken once.
bool IsColumnOrder(const TTreeColumnsState& AState) {
  std::array<bool, kTreeColumnCount> taken{};
  for (const auto& column : AState.State) {
    if (column.Position < 0 || column.Position >= static_cast<int32_t>(kTreeColumnCount)) {
      return false;
    }
    // The range test above must come first, because the position indexes the array. exchange marks
    // the place and returns the earlier mark, so 0, 1, 1 fails at the second 1.
    if (std::exchange(taken[static_cast<size_t>(column.Position)], true)) return false;
  }
  return true;
}

bool IsSortColumn(int32_t AColumn) {
  // Column 0 is refused because the list treats a click on it as "no sorting", which is stored as
  // -1.
  return AColumn == -1 || (AColumn >= 1 && AColumn < static_cast<int32_t>(kTreeColumnCount));
}

bool IsMapZoom(int32_t AZoom) {
  return AZoom == 0 || (AZoom >= kMapZoomMin && AZoom <= kMapZoomMax);
}

// Load and Save build their keys from the same prefixes, so both sides stay in step.
constexpr const char* kColSize = "ColSize_";
constexpr const char* kColPosition = "ColPosition_";

}  // namespace

TFormInfoConfig::TFormInfoConfig(IConfigDataWriteProviderPtr AConfigData, const TRect& ABoundsRect,
                                 const TColorsRec& ATreeColors,
                                 const TTreeColumnsState& ATreeColumnsState,
                                 const TTreeShowOptRec& ATreeShowOpt, std::string ACachePath,
                                 const TViewsRec& AViews)
    : FConfigData(std::move(AConfigData)), FBoundsRect(ABoundsRect), FTreeColors(ATreeColors),
      FTreeColumnsState(ATreeColumnsState), FTreeShowOpt(ATreeShowOpt),
      FCachePath(std::move(ACachePath)), FViews(AViews) {
  // Runs after the initialisers, since loading falls back on the defaults they stored.
  if (FConfigData) Load();
}

TFormInfoConfig::~TFormInfoConfig() {
  if (FConfigData) Save();
}

void TFormInfoConfig::LoadColor(const char* AKey, int32_t& AColor) {
  // Parsing goes into a local, so a failed parse cannot touch AColor.
  int32_t value = 0;
  // A colour that is not a number keeps its default, which the next save writes back.
  if (TryStrToInt(FConfigData->ReadString(AKey, ColorToText(AColor)), value, true)) {
    AColor = value;
  }
}

void TFormInfoConfig::SetCachePath(const std::string& AValue) {
  if (IsStorableIniText(AValue)) FCachePath = AValue;
}

void TFormInfoConfig::LoadColumns() {
  // Loading works on a copy, so the default positions are still at hand if the stored ones are
  // refused.
  TTreeColumnsState loaded = FTreeColumnsState;
  for (size_t i = 0; i < kTreeColumnCount; ++i) {
    auto& column = loaded.State[i];
    const int32_t width = FConfigData->ReadInteger(IndexedKey(kColSize, i), column.Width);
    if (width >= kTreeColumnWidthMin && width <= kTreeColumnWidthMax) column.Width = width;
    // Taken unchecked here, because a position can only be judged together with the others.
    column.Position = FConfigData->ReadInteger(IndexedKey(kColPosition, i), column.Position);
  }
  // One bad position discards them all: 0, 1, 2, 3, 3 brings back every default position, while
  // the widths just read stay.
  if (!IsColumnOrder(loaded)) {
    for (size_t i = 0; i < kTreeColumnCount; ++i) {
      loaded.State[i].Position = FTreeColumnsState.State[i].Position;
    }
  }
  FTreeColumnsState = loaded;
}

void TFormInfoConfig::LoadShowOpt() {
  TTreeShowOptRec& opt = FTreeShowOpt;
  opt.ShowWithOkStatus = FConfigData->ReadBool("ShowWithOkStatus", opt.ShowWithOkStatus);
  opt.ShowWithUnkStatus = FConfigData->ReadBool("ShowWithUnkStatus", opt.ShowWithUnkStatus);
  const int32_t column = FConfigData->ReadInteger("SortColumn", opt.SortColumn);
  if (IsSortColumn(column)) opt.SortColumn = column;
  const int32_t direction = FConfigData->ReadInteger("SortDirection", opt.SortDirection);
  if (direction == 0 || direction == 1) opt.SortDirection = direction;
}

void TFormInfoConfig::LoadViews() {
  TViewsRec& views = FViews;
  const int32_t view = FConfigData->ReadInteger("View", views.View);
  if (IsViewKind(view)) views.View = view;
  const int32_t zoom = FConfigData->ReadInteger("MapZoom", views.MapZoom);
  if (IsMapZoom(zoom)) views.MapZoom = zoom;
  const int32_t splitter = FConfigData->ReadInteger("SplitterPos", views.SplitterPos);
  if (splitter >= kSplitterPosMin && splitter <= kSplitterPosMax) views.SplitterPos = splitter;
}

void TFormInfoConfig::Load() {
  TRect& r = FBoundsRect;
  // Size is read before Top and Left change, because the default size comes from the edges. With
  // Left 100 and Right 900 the default width is 800; after moving Left to 300 it would be 600.
  const int32_t height = FConfigData->ReadInteger("Height", r.Height());
  const int32_t width = FConfigData->ReadInteger("Width", r.Width());
  r.Top = FConfigData->ReadInteger("Top", r.Top);
  r.Left = FConfigData->ReadInteger("Left", r.Left);
  // The sum is made in 64 bits because signed 32-bit overflow is undefined behaviour.
  r.Right = static_cast<int32_t>(static_cast<int64_t>(r.Left) + width);
  r.Bottom = static_cast<int32_t>(static_cast<int64_t>(r.Top) + height);

  LoadColor("ColorForOK", FTreeColors.ColorForOK);
  LoadColor("ColorForErr", FTreeColors.ColorForErr);
  LoadColor("ColorForChanged", FTreeColors.ColorForChanged);
  LoadColor("ColorForUnk", FTreeColors.ColorForUnk);

  LoadColumns();
  FCachePath = FConfigData->ReadString("CachePath", FCachePath);
  LoadShowOpt();
  LoadViews();
}

void TFormInfoConfig::Save() {
  const TRect& r = FBoundsRect;
  FConfigData->WriteInteger("Left", r.Left);
  FConfigData->WriteInteger("Top", r.Top);
  // Size is stored instead of Right and Bottom, which Load rebuilds from it.
  FConfigData->WriteInteger("Width", r.Width());
  FConfigData->WriteInteger("Height", r.Height());

  FConfigData->WriteString("ColorForOK", ColorToText(FTreeColors.ColorForOK));
  FConfigData->WriteString("ColorForErr", ColorToText(FTreeColors.ColorForErr));
  FConfigData->WriteString("ColorForChanged", ColorToText(FTreeColors.ColorForChanged));
  FConfigData->WriteString("ColorForUnk", ColorToText(FTreeColors.ColorForUnk));

  for (size_t i = 0; i < kTreeColumnCount; ++i) {
    const auto& column = FTreeColumnsState.State[i];
    FConfigData->WriteInteger(IndexedKey(kColSize, i), column.Width);
    FConfigData->WriteInteger(IndexedKey(kColPosition, i), column.Position);
  }

  FConfigData->WriteString("CachePath", FCachePath);
  FConfigData->WriteBool("ShowWithOkStatus", FTreeShowOpt.ShowWithOkStatus);
  FConfigData->WriteBool("ShowWithUnkStatus", FTreeShowOpt.ShowWithUnkStatus);
  // Written as the setter left it; the range check comes at the next Load.
  FConfigData->WriteInteger("SortColumn", FTreeShowOpt.SortColumn);
  FConfigData->WriteInteger("SortDirection", FTreeShowOpt.SortDirection);
  FConfigData->WriteInteger("View", FViews.View);
  FConfigData->WriteInteger("MapZoom", FViews.MapZoom);
  FConfigData->WriteInteger("SplitterPos", FViews.SplitterPos);
}
