/*
 * Counts each salvaged record, then either puts it in the kept store or drops it with a reason.
 * DroppedToFetch compares the dropped keys with the store, so it gives the final list only after
 * the last record was taken.
 */
#include "u_RecordFilter.h"

#include <optional>

#include "u_HexText.h"

namespace {

bool IsTileKeySize(size_t ASize) { return ASize == 8 || ASize == 10; }

}  // namespace

void TRecordFilter::Take(const TSalvagedRecord& ARecord) {
  ++FSalvaged;
  std::optional<TCaughtError> fault =
      RecordFault(FChecks, ARecord.Key, ARecord.KeySize, ARecord.Value, ARecord.ValueSize);
  if (!fault) {
    ++FPut;
    // Put returns true when the key was already held: three good copies of one key give FPut 3 and
    // FReplaced 2, so Kept is 1.
    if (FKept.Put(ARecord)) ++FReplaced;
  } else {
    Drop(ARecord.Key, ARecord.KeySize, std::move(fault->Message));
  }
}

void TRecordFilter::TakeLost(const uint8_t* AKey, int32_t AKeySize, const std::string& AReason) {
  ++FSalvaged;
  Drop(AKey, AKeySize, AReason);
}

void TRecordFilter::Drop(const uint8_t* AKey, int32_t AKeySize, std::string AReason) {
  if (IsTileKeySize(static_cast<size_t>(AKeySize)))
    FDropped.push_back({std::vector<uint8_t>(AKey, AKey + AKeySize), std::move(AReason)});
}

std::vector<TDroppedRecord> TRecordFilter::DroppedToFetch() const {
  std::vector<TDroppedRecord> dropped;
  for (const TDropped& record : FDropped) {
    // A good copy may follow a bad one, so this cannot be decided in Drop.
    if (FKept.Has(record.Key.data(), static_cast<int32_t>(record.Key.size()))) continue;
    dropped.push_back({BytesToHex(record.Key.data(), record.Key.size()), record.Reason});
  }
  return dropped;
}
