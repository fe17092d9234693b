/*
 * Runs one salvage per job and codes its request and reply for the trip between parent and worker.
 * In the worker the handler decodes the request, RunSalvageJob runs it, and the encoded reply goes
 * back. Records flow from SalvageRecords through a filter into a sink: TKeptKeys for a dry run,
 * else the database writer. The wire fields carry no names, so each decoder must read them in
 * exactly the order its encoder wrote them.
 */
#include "u_SalvageJob.h"

#include <cstring>
#include <optional>

#include "u_Exceptions.h"
#include "u_KeptKeys.h"
#include "u_RecordFilter.h"
#include "u_RecordSalvage.h"
#include "u_TileDatabaseWriter.h"
#include "u_WireCoding.h"

namespace {

// The request's content checks on the wire: 0 for none, else 1 + the kind.
int64_t ContentCode(const std::optional<TTileFileKind>& AContent) {
  // The shift by one keeps a kind whose value is 0 (sent as 1) apart from no content checks (sent
  // as 0).
  return AContent ? 1 + static_cast<int64_t>(*AContent) : 0;
}

// Undoes ContentCode: 0 gives no kind, 3 gives the kind of value 2.
std::optional<TTileFileKind> ContentOfCode(int64_t ACode) {
  if (ACode == 0) return std::nullopt;
  return static_cast<TTileFileKind>(ACode - 1);
}

// Fills the counts and the dropped list but not Error; a failure leaves as an exception, which
// RunSalvageJob turns into Error.
void Salvage(const TSalvageRequest& ARequest, IKeptRecords& AKept, TSalvageReply& AReply) {
  TRecordFilter filter(AKept, {ARequest.CheckRecords, ARequest.Content});
  const TSalvageOutcome salvage = SalvageRecords(
      ARequest.FileName, ARequest.Aggressive, ARequest.SkipVerify,
      [&filter](const TSalvagedRecord& ARecord) { filter.Take(ARecord); },
      [&filter](const uint8_t* AKey, int32_t AKeySize, const std::string& AReason) {
        filter.TakeLost(AKey, AKeySize, AReason);
      });
  // The unreadable ones are known only from the finished run's outcome, so they join the filter
  // here, before the reply is filled from it.
  filter.AddUnreadable(salvage.Unreadable);
  // A system error (a file that cannot be read) is a failure; libdb's own codes only
  // say that the salvage did not get through the whole damaged file.
  if (salvage.Code > 0 && filter.Salvaged() == 0) {
    // With code 2 and no record salvaged the job fails; with code 2 and five records it goes on
    // and reports the five.
    throw EInOutError("cannot salvage " + ARequest.FileName + ": " + std::strerror(salvage.Code));
  }
  AReply.Salvaged = filter.Salvaged();
  AReply.Kept = filter.Kept();
  TBadRecordList dropped;
  for (TDroppedRecord& record : filter.DroppedToFetch()) dropped.Add(std::move(record));
  AReply.Dropped = std::move(dropped.Listed);
  AReply.DroppedNotListed = dropped.NotListed;
}

}  // namespace

std::string EncodeSalvageRequest(const TSalvageRequest& ARequest) {
  return TWireWriter()
      .Text(ARequest.FileName)
      .Text(ARequest.Target)
      .Int(ARequest.Aggressive)
      .Int(ARequest.CheckRecords)
      .Int(ARequest.PageSize)
      .Int(ARequest.SkipVerify)
      .Int(ContentCode(ARequest.Content))
      .Bytes();
}

// Each read is a statement of its own because the order matters; as arguments of one call the
// reads could run in any order.
TSalvageRequest DecodeSalvageRequest(std::string_view APayload) {
  TWireReader reader(APayload);
  TSalvageRequest request;
  request.FileName = reader.Text();
  request.Target = reader.Text();
  request.Aggressive = reader.Int() != 0;
  request.CheckRecords = reader.Int() != 0;
  request.PageSize = static_cast<uint32_t>(reader.Int());
  request.SkipVerify = reader.Int() != 0;
  request.Content = ContentOfCode(reader.Int());
  return request;
}

// Counts and list are written even when Error is set, so a failed job's reply has the same shape
// as a good one.
std::string EncodeSalvageReply(const TSalvageReply& AReply) {
  TWireWriter writer;
  writer.Text(AReply.Error).Int(AReply.Salvaged).Int(AReply.Kept);
  WriteBadRecords(writer, AReply.Dropped, AReply.DroppedNotListed);
  return writer.Bytes();
}

TSalvageReply DecodeSalvageReply(std::string_view APayload) {
  TWireReader reader(APayload);
  TSalvageReply reply;
  reply.Error = reader.Text();
  reply.Salvaged = reader.Int();
  reply.Kept = reader.Int();
  // Takes back both things WriteBadRecords wrote, the list and the number not listed.
  TBadRecordList dropped = ReadBadRecords(reader);
  reply.Dropped = std::move(dropped.Listed);
  reply.DroppedNotListed = dropped.NotListed;
  return reply;
}

TSalvageReply RunSalvageJob(const TSalvageRequest& ARequest) {
  TSalvageReply reply;
  try {
    if (ARequest.Target.empty()) {
      TKeptKeys keys;
      Salvage(ARequest, keys, reply);
    } else {
      TTileDatabaseWriter writer(ARequest.Target, ARequest.PageSize);
      Salvage(ARequest, writer, reply);
      // Runs only after every record went through, and inside the try, so that a failure to finish
      // also ends up in Error.
      writer.Finish();
    }
  } catch (...) {
    // Salvage may have filled the reply before Finish raised; the reset keeps its counts from
    // standing beside an error.
    reply = TSalvageReply();
    reply.Error = DescribeCurrentException().Message;
  }
  return reply;
}

TWorkerJobHandler MakeSalvageJobHandler(const TTestControl& AControl) {
  // The closure holds its own copy of the text, so it does not need AControl to outlive it.
  return [crashOn = AControl.SalvageCrashOn](std::string_view APayload) {
    const TSalvageRequest request = DecodeSalvageRequest(APayload);
    AbortIfNameEndsWith(crashOn, request.FileName);
    return EncodeSalvageReply(RunSalvageJob(request));
  };
}
