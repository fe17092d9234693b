// TFormInfoConfig: the inspector window's settings over the configuration section
// "MainInfo". It loads every key at construction, falling back to the defaults it is
// given (also for a colour that is not a number), holds the values in memory, and writes
// every key back at destruction. With no section it only holds the defaults.
#pragma once

#include <string>

#include "i_ConfigDataWriteProvider.h"
#include "i_FormInfoConfig.h"

class TFormInfoConfig final : public IFormInfoConfig {
 public:
  // AConfigData may be null; the other arguments are the defaults.
  TFormInfoConfig(IConfigDataWriteProviderPtr AConfigData, const TRect& ABoundsRect,
                  const TColorsRec& ATreeColors, const TTreeColumnsState& ATreeColumnsState,
                  const TTreeShowOptRec& ATreeShowOpt, std::string ACachePath);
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
  void SetCachePath(const std::string& AValue) override { FCachePath = AValue; }

 private:
  void Load();
  void Save();
  void LoadColor(const char* AKey, int32_t& AColor);

  IConfigDataWriteProviderPtr FConfigData;
  TRect FBoundsRect;
  TColorsRec FTreeColors;
  TTreeColumnsState FTreeColumnsState;
  TTreeShowOptRec FTreeShowOpt;
  std::string FCachePath;
};
