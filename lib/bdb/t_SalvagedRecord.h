// One record as salvage hands it on: its key and value bytes, valid only during the call
// that receives them; and how a salvage went.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct TSalvagedRecord {
  const uint8_t* Key = nullptr;
  int32_t KeySize = 0;
  const uint8_t* Value = nullptr;
  int32_t ValueSize = 0;
};

// Takes one salvaged record; a raised exception ends the salvage.
using TOnSalvagedRecord = std::function<void(const TSalvagedRecord& ARecord)>;
// Takes the key of a record whose value salvage could not read, and why; a raised
// exception ends the salvage.
using TOnLostRecord =
    std::function<void(const uint8_t* AKey, int32_t AKeySize, const std::string& AReason)>;

struct TSalvageOutcome {
  int Code = 0;            // libdb's return code or an errno; records handed on before it stand
  int64_t Unreadable = 0;  // records found whose key could not be read
};
