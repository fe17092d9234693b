/*
 * Turns each bad record into one CSV row, in list order.
 */
#include "u_RecordReport.h"

void TRecordReport::Add(const std::string& ARelativeFile, const std::vector<TBadRecord>& ARecords) {
  for (const TBadRecord& record : ARecords) AddRow({ARelativeFile, record.KeyHex, record.Reason});
}
