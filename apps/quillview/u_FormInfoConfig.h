// TFormInfoConfig: the inspector window's settings over the configuration section
// "MainInfo". It loads every key at construction, falling back to the defaults it is
// given for a missing key and for a value out of range (a colour that is not a number, a
// column width outside kTreeColumnWidthMin..kTreeColumnWidthMax, column positions that are
// not 0 to 4 once each, a sort column that is neither -1 nor 1 to 4, a sort direction that
// is neither 0 nor 1, a view that is no TViewKind, a map zoom that is neither 0 nor
// kMapZoomMin..kMapZoomMax, a splitter place outside kSplitterPosMin..kSplitterPosMax),
// holds the values in memory, and writes every key back at
// destruction. With no section it only holds the defaults. The cache path never holds a
// line break, so the file it is written to stays whole.
#pragma once

#include <string>

#include "i_ConfigDataWriteProvider.h"
#include "i_FormInfoConfig.h"

class TFormInfoConfig final : public IFormInfoConfig {
 public:
  // AConfigData may be null; the other arguments are the defaults.
  TFormInfoConfig(IConfigDataWriteProviderPtr AConfigData, const TRect& ABoundsRect,
                  const TColorsRec& ATreeColors, const TTreeColumnsState& ATreeColumnsState,
                  const TTreeShowOptRec& ATreeShowOpt, std::string ACachePath,
                  const TViewsRec& AViews);
  ~TFormInfoConfig() override;
  TFormInfoConfig(const TFormInfoConfig&) = delete;
  TFormInfoConfig& operator=(const TFormInfoConfig&) = delete;

  TRect GetBoundsRect() const override { return FBoundsRect; }
  void SetBoundsRect(const TRect& AValue) override { FBoundsRect = AValue; }
  TColorsRec GetTreeColors() const override { return FTreeColors; }
  void SetTreeColors(const TColorsRec& AValue) override { FTreeColors = AValue; }
  TTreeColumnsState GetTreeColumnsState() const override { return FTreeColumnsState; }
  void SetTreeColumnsState(const TTreeColumnsState& AValue) override { FTreeColumnsState = AValue; }
  TTreeShowOptRec GetTreeShowOpt() const override { return FTreeShowOpt; }
  void SetTreeShowOpt(const TTreeShowOptRec& AValue) override { FTreeShowOpt = AValue; }
  std::string GetCachePath() const override { return FCachePath; }
  // Keeps the previous path when AValue is not IsStorableIniText.
  void SetCachePath(const std::string& AValue) override;
  TViewsRec GetViews() const override { return FViews; }
  void SetViews(const TViewsRec& AValue) override { FViews = AValue; }

 private:
  void Load();
  void Save();
  void LoadColor(const char* AKey, int32_t& AColor);
  void LoadColumns();
  void LoadShowOpt();
  void LoadViews();

  IConfigDataWriteProviderPtr FConfigData;
  TRect FBoundsRect;
  TColorsRec FTreeColors;
  TTreeColumnsState FTreeColumnsState;
  TTreeShowOptRec FTreeShowOpt;
  std::string FCachePath;
  TViewsRec FViews;
};
