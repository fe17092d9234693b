/*
 * Keeps the window's layout, colours, columns and options, and ties them to the configuration by
 * object lifetime: the constructor loads and the destructor saves. The constructor's arguments are
 * the defaults, and each stored value found replaces one. Load and Save must use the same keys and
 * the same form of each value.
 */
#include "u_FormInfoConfig.h"

#include <cstdio>

#include "u_ConfigValueConvert.h"

namespace {

// Returns "$" and the colour's 32 bits as 8 upper-case hexadecimal digits.
std::string ColorToText(int32_t AColor) {
  char buf[16];
  // The unsigned cast gives negative colours 8 digits as well: -1 becomes "$FFFFFFFF". The text
  // needs 10 bytes with its end mark.
  std::snprintf(buf, sizeof buf, "$%08X", static_cast<uint32_t>(AColor));
  return buf;
}

std::string IndexedKey(const char* APrefix, size_t AIndex) {
  return APrefix + std::to_string(AIndex);
}

// Returns the difference as the 32 bits that the window stores.
int32_t Extent(int32_t AFrom, int32_t ATo) {
  // Subtracting in 64 bits avoids signed overflow. From -2000000000 to 2000000000 the result wraps
  // to -294967296, and adding that in Load wraps back to 2000000000.
  return static_cast<int32_t>(static_cast<int64_t>(ATo) - AFrom);
}

constexpr const char* kColSize = "ColSize_";
constexpr const char* kColPosition = "ColPosition_";

}  // namespace

TFormInfoConfig::TFormInfoConfig(IConfigDataWriteProviderPtr AConfigData, const TRect& ABoundsRect,
                                 const TColorsRec& ATreeColors,
                                 const TTreeColumnsState& ATreeColumnsState,
                                 const TTreeShowOptRec& ATreeShowOpt, std::string ACachePath)
    : FConfigData(std::move(AConfigData)),
      FBoundsRect(ABoundsRect),
      FTreeColors(ATreeColors),
      FTreeColumnsState(ATreeColumnsState),
      FTreeShowOpt(ATreeShowOpt),
      FCachePath(std::move(ACachePath)) {
  // Without a provider the defaults stay in force and the destructor writes nothing.
  if (FConfigData) Load();
}

TFormInfoConfig::~TFormInfoConfig() {
  if (FConfigData) Save();
}

void TFormInfoConfig::LoadColor(const char* AKey, int32_t& AColor) {
  // The present colour is passed as the default text, so a missing key goes through the same
  // conversion as a stored one.
  int32_t value = 0;
  // A colour that is not a number keeps its default, which the next save writes back.
  if (TryStrToInt(FConfigData->ReadString(AKey, ColorToText(AColor)), value, true)) {
    AColor = value;
  }
}

void TFormInfoConfig::Load() {
  TRect& r = FBoundsRect;
  // Height and width are read before Top and Left change, because their defaults come from the
  // original rectangle. With defaults Left 100 and Right 740 and only Left stored, as 300, the
  // width stays 640 and Right becomes 940.
  const int32_t height = FConfigData->ReadInteger("Height", Extent(r.Top, r.Bottom));
  const int32_t width = FConfigData->ReadInteger("Width", Extent(r.Left, r.Right));
  r.Top = FConfigData->ReadInteger("Top", r.Top);
  r.Left = FConfigData->ReadInteger("Left", r.Left);
  r.Right = static_cast<int32_t>(static_cast<int64_t>(r.Left) + width);
  r.Bottom = static_cast<int32_t>(static_cast<int64_t>(r.Top) + height);

  LoadColor("ColorForOK", FTreeColors.ColorForOK);
  LoadColor("ColorForErr", FTreeColors.ColorForErr);
  LoadColor("ColorForChanged", FTreeColors.ColorForChanged);
  LoadColor("ColorForUnk", FTreeColors.ColorForUnk);

  // The keys carry the column's index, "ColSize_0" and so on, so reordering the columns in code
  // would give stored widths to other columns.
  for (size_t i = 0; i < kTreeColumnCount; ++i) {
    auto& column = FTreeColumnsState.State[i];
    column.Width = FConfigData->ReadInteger(IndexedKey(kColSize, i), column.Width);
    column.Position = FConfigData->ReadInteger(IndexedKey(kColPosition, i), column.Position);
  }

  FCachePath = FConfigData->ReadString("CachePath", FCachePath);
  TTreeShowOptRec& opt = FTreeShowOpt;
  opt.ShowWithOkStatus = FConfigData->ReadBool("ShowWithOkStatus", opt.ShowWithOkStatus);
  opt.ShowWithUnkStatus = FConfigData->ReadBool("ShowWithUnkStatus", opt.ShowWithUnkStatus);
  opt.SortColumn = FConfigData->ReadInteger("SortColumn", opt.SortColumn);
  opt.SortDirection = FConfigData->ReadInteger("SortDirection", opt.SortDirection);
}

void TFormInfoConfig::Save() {
  const TRect& r = FBoundsRect;
  // The size is stored instead of Right and Bottom, so a changed Left or Top moves the window
  // without resizing it.
  FConfigData->WriteInteger("Left", r.Left);
  FConfigData->WriteInteger("Top", r.Top);
  FConfigData->WriteInteger("Width", Extent(r.Left, r.Right));
  FConfigData->WriteInteger("Height", Extent(r.Top, r.Bottom));

  FConfigData->WriteString("ColorForOK", ColorToText(FTreeColors.ColorForOK));
  FConfigData->WriteString("ColorForErr", ColorToText(FTreeColors.ColorForErr));
  FConfigData->WriteString("ColorForChanged", ColorToText(FTreeColors.ColorForChanged));
  FConfigData->WriteString("ColorForUnk", ColorToText(FTreeColors.ColorForUnk));

  for (size_t i = 0; i < kTreeColumnCount; ++i) {
    const auto& column = FTreeColumnsState.State[i];
    FConfigData->WriteInteger(IndexedKey(kColSize, i), column.Width);
    FConfigData->WriteInteger(IndexedKey(kColPosition, i), column.Position);
  }

  // Values that were never stored are written too, so after the first save the configuration holds
  // the defaults in use.
  FConfigData->WriteString("CachePath", FCachePath);
  FConfigData->WriteBool("ShowWithOkStatus", FTreeShowOpt.ShowWithOkStatus);
  FConfigData->WriteBool("ShowWithUnkStatus", FTreeShowOpt.ShowWithUnkStatus);
  FConfigData->WriteInteger("SortColumn", FTreeShowOpt.SortColumn);
  FConfigData->WriteInteger("SortDirection", FTreeShowOpt.SortDirection);
}
