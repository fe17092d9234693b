// Where the records that pass the checks go: the repaired database, or for a dry run only
// the set of their keys. A record under a key already kept replaces the earlier one.
#pragma once

#include <cstdint>

#include "t_SalvagedRecord.h"

class IKeptRecords {
 public:
  virtual ~IKeptRecords() = default;
  // Keeps the record; returns whether its key was kept before (that copy is replaced).
  virtual bool Put(const TSalvagedRecord& ARecord) = 0;
  // Returns whether a record under the key is kept.
  virtual bool Has(const uint8_t* AKey, int32_t AKeySize) = 0;
};
