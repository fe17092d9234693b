// One record as salvage hands it on: its key and value bytes, valid only during the call
// that receives them.
#pragma once

#include <cstdint>
#include <functional>

struct TSalvagedRecord {
  const uint8_t* Key = nullptr;
  int32_t KeySize = 0;
  const uint8_t* Value = nullptr;
  int32_t ValueSize = 0;
};

// Takes one salvaged record; a raised exception ends the salvage.
using TOnSalvagedRecord = std::function<void(const TSalvagedRecord& ARecord)>;
