// Puts every salvaged record through quillscrub's record checks, and the content checks
// when asked (u_RecordChecks.h), and keeps those that pass; of several copies under one key the
// last that passes is kept (what db5.3_load does with a cleaned salvage dump). Remembers the
// dropped records a user can fetch again. Thread rule: one filter belongs to one thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "i_KeptRecords.h"
#include "u_RecordChecks.h"
#include "u_RepairOutcome.h"

class TRecordFilter {
 public:
  // AChecks without checks keeps every record (files whose records have no checked
  // format). REQUIRES: AKept outlives the filter.
  TRecordFilter(IKeptRecords& AKept, const TRecordChecks& AChecks)
      : FKept(AKept), FChecks(AChecks) {}

  // Keeps the record or drops it with the check's message. Raises when the check itself
  // fails (e.g. an exhausted memory), which takes no record for bad.
  void Take(const TSalvagedRecord& ARecord);
  // Counts a record whose value salvage could not read as salvaged and dropped for AReason.
  void TakeLost(const uint8_t* AKey, int32_t AKeySize, const std::string& AReason);
  // Counts records whose text salvage could not read back as salvaged and dropped.
  void AddUnreadable(int64_t ACount) { FSalvaged += ACount; }

  int64_t Salvaged() const { return FSalvaged; }
  // Returns the number of records kept, each key once.
  int64_t Kept() const { return FPut - FReplaced; }
  // Returns the dropped records with a tile key (8 or 10 bytes) that is not kept under
  // another copy, in salvage order.
  std::vector<TDroppedRecord> DroppedToFetch() const;

 private:
  struct TDropped {
    std::vector<uint8_t> Key;
    std::string Reason;
  };

  // Remembers a dropped record with a tile key.
  void Drop(const uint8_t* AKey, int32_t AKeySize, std::string AReason);

  IKeptRecords& FKept;
  const TRecordChecks FChecks;
  int64_t FSalvaged = 0;
  int64_t FPut = 0;
  int64_t FReplaced = 0;
  std::vector<TDropped> FDropped;
};
