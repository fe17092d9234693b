/*
 * Collects bad records up to a bound and codes them for a worker's reply. ReadBadRecords takes the
 * fields in the order WriteBadRecords puts them, so the two must change together.
 */
#include "u_BadRecords.h"

void TBadRecordList::Add(TBadRecord ARecord) {
  if (Listed.size() < kMaxListedRecords) {
    Listed.push_back(std::move(ARecord));
  } else {
    ++NotListed;
  }
}

void WriteBadRecords(TWireWriter& AWriter, const std::vector<TBadRecord>& AListed,
                     int64_t ANotListed) {
  AWriter.Int(ANotListed).Int(static_cast<int64_t>(AListed.size()));
  for (const TBadRecord& record : AListed) AWriter.Text(record.KeyHex).Text(record.Reason);
}

TBadRecordList ReadBadRecords(TWireReader& AReader) {
  TBadRecordList list;
  list.NotListed = AReader.Int();
  const int64_t count = AReader.Int();
  for (int64_t i = 0; i < count; ++i) {
    TBadRecord record;
    record.KeyHex = AReader.Text();
    record.Reason = AReader.Text();
    // Appended directly and not through Add, so that NotListed stays as it was sent.
    list.Listed.push_back(std::move(record));
  }
  return list;
}
