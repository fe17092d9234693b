// The kept records of a dry run: only their keys are held, so that copies under one key
// are counted as a repair would count them.
#pragma once

#include <string>
#include <unordered_set>

#include "i_KeptRecords.h"

class TKeptKeys final : public IKeptRecords {
 public:
  bool Put(const TSalvagedRecord& ARecord) override {
    return !FKeys.insert(Text(ARecord.Key, ARecord.KeySize)).second;
  }
  bool Has(const uint8_t* AKey, int32_t AKeySize) override {
    return FKeys.count(Text(AKey, AKeySize)) != 0;
  }

 private:
  static std::string Text(const uint8_t* AKey, int32_t ASize) {
    return std::string(reinterpret_cast<const char*>(AKey), static_cast<size_t>(ASize));
  }

  std::unordered_set<std::string> FKeys;
};
