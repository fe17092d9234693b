// The tile records job of the contained workers (job kind wjTileRecords): one page of a
// tile file's records, read with a libdb cursor in key order and decoded into tiles
// (u_TileRecord.h). A file is read page by page, each request going on after the last
// key of the page before, so that no reply comes near the largest frame a worker sends:
// a page ends after the record that takes it past the request's byte count. libdb may
// crash on a damaged file; in a worker that costs only this job. The file is opened
// read-only without blocking, checked to be a regular file, and read by libdb through
// that descriptor without an environment, so that it takes no lock.
// Every record goes through the record checks and, when the request asks, the content
// checks (u_RecordChecks.h), here in the worker: the image decoders may crash on a hostile
// body too.
// Request: file name, the key to go on after ("" from the first), byte count, whether the
// content checks run. Reply: error, zoom level, the records, whether more follow.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "u_TestControl.h"
#include "u_TileRecord.h"
#include "u_WorkerMain.h"

// The byte count of a page unless a request says otherwise.
inline constexpr int64_t kTileRecordsPageBytes = 4 << 20;

struct TTileRecordsRequest {
  std::string FileName;
  std::string After;  // the last key of the page before; "" for the first page
  int64_t PageBytes = kTileRecordsPageBytes;
  bool Content = false;  // the records go through the content checks too
};

struct TTileRecordsReply {
  // "" when the page was read; else why the file could not be read on (the records read
  // before it stand).
  std::string Error;
  uint8_t Zoom = 0;  // from the file's name
  std::vector<TTileRecord> Records;
  bool More = false;  // the file holds records after the last of this page
};

std::string EncodeTileRecordsRequest(const TTileRecordsRequest& ARequest);
// Raises EStreamError "Bad worker message" on a payload of another shape.
TTileRecordsRequest DecodeTileRecordsRequest(std::string_view APayload);
std::string EncodeTileRecordsReply(const TTileRecordsReply& AReply);
// Raises EStreamError "Bad worker message" on a payload of another shape.
TTileRecordsReply DecodeTileRecordsReply(std::string_view APayload);

// Returns the page; never raises (a failure is in Error). Runs in the worker, or in the
// calling process where a crash does not matter (tests).
TTileRecordsReply RunTileRecordsJob(const TTileRecordsRequest& ARequest);
// Returns the worker's function for wjTileRecords. With AControl's ExportPause each page
// waits that long first; with its ExportCrashOn it aborts on a file whose name ends in
// that text.
TWorkerJobHandler MakeTileRecordsJobHandler(const TTestControl& AControl);
