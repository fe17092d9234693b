/*
 * Reads one page of a tile file's records and carries requests and replies over the worker's wire.
 * The handler decodes the request, RunTileRecordsJob fills a reply, and the reply is encoded
 * again. In between, ReadTileFilePage checks the name and opens the file, ReadPage opens the
 * database on that descriptor, and TPageReader walks the cursor. Failures travel back as text in
 * the reply's Error, beside the records read so far. Each encoder and its decoder must name the
 * same fields in the same order.
 */
#include "u_TileRecordsJob.h"

#include <db.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <thread>

#include "u_BerkeleyDBTools.h"
#include "u_DbHandle.h"
#include "u_FileDescriptor.h"
#include "u_StrUtils.h"
#include "u_Tools.h"
#include "u_WireCoding.h"

namespace {

// What a record adds to a reply besides its key and value, about.
constexpr int64_t kRecordOverhead = 128;

std::string_view BytesOf(const DBT& AData) {
  return {static_cast<const char*>(AData.data), AData.size};
}

// The zoom is left out, as the reply carries it once for its records. The date travels as its bit
// pattern and so arrives exactly as it was.
void EncodeRecord(TWireWriter& AWriter, const TTileRecord& ARecord) {
  AWriter.Text(ARecord.Key).Text(ARecord.Value).Int(ARecord.Failure.has_value());
  if (ARecord.Failure) AWriter.Text(ARecord.Failure->Kind).Text(ARecord.Failure->Message);
  AWriter.Int(ARecord.IsMeta)
      .Int(ARecord.Position.Column)
      .Int(ARecord.Position.Row)
      .Int(ARecord.Versioned)
      .Int(ARecord.Version)
      .Int(std::bit_cast<int64_t>(ARecord.Date))
      .Text(ARecord.ContentType)
      .Int(static_cast<int64_t>(ARecord.BodyOffset))
      .Int(ARecord.HasBody);
}

TTileRecord DecodeRecord(TWireReader& AReader, uint8_t AZoom) {
  TTileRecord record;
  record.Key = AReader.Text();
  record.Value = AReader.Text();
  // The failure's two texts are present only when this flag is set.
  if (AReader.Int() != 0) {
    TCaughtError failure;
    failure.Kind = AReader.Text();
    failure.Message = AReader.Text();
    record.Failure = std::move(failure);
  }
  record.IsMeta = AReader.Int() != 0;
  // Braces evaluate their items from left to right, so the column is read before the row, as
  // EncodeRecord wrote them. Arguments of an ordinary call would have no such order.
  record.Position = {AZoom, static_cast<int32_t>(AReader.Int()),
                     static_cast<int32_t>(AReader.Int())};
  record.Versioned = AReader.Int() != 0;
  record.Version = static_cast<uint16_t>(AReader.Int());
  record.Date = std::bit_cast<double>(AReader.Int());
  record.ContentType = AReader.Text();
  record.BodyOffset = static_cast<size_t>(AReader.Int());
  record.HasBody = AReader.Int() != 0;
  // Body() would throw on an offset past the end of Value. An offset equal to the size is valid
  // and gives an empty body.
  if (record.HasBody && record.BodyOffset > record.Value.size())
    throw EStreamError("Bad worker message");
  return record;
}

// Reads one page of the records of the open database ADb into AReply, after AAfter.
class TPageReader {
 public:
  // Keeps references, so the request and the reply must outlive the reader.
  TPageReader(const TTileRecordsRequest& ARequest, TTileRecordsReply& AReply)
      : FRequest(ARequest), FReply(AReply), FChecks(ChecksOf(ARequest)) {}

  // Returns libdb's code of the first read that failed, 0 when the page was read.
  int Read(DB* ADb) {
    TDbCursor cursor(ADb);
    if (cursor.Code() != 0) return cursor.Code();
    DBT key = {};
    DBT value = {};
    int rc = First(cursor.Get(), key, value);
    for (int64_t bytes = 0; rc == 0; rc = cursor->get(cursor.Get(), &key, &value, DB_NEXT)) {
      // Tested before a record is added, so a page holds at least one record however large it is,
      // and More is set only when a further record was really read. With PageBytes 1000 and
      // records that count 728 each, the second is still taken (728 is below 1000) and the third
      // ends the page at 1456.
      if (!FReply.Records.empty() && bytes >= FRequest.PageBytes) {
        FReply.More = true;
        break;
      }
      // An equal key is refused too. The first record of a page has no predecessor here to be
      // compared with.
      if (!FReply.Records.empty() && BytesOf(key) <= FReply.Records.back().Key)
        return DB_VERIFY_BAD;  // the keys go back: a damaged page chain
      // The key and value are copied because libdb's memory for them lasts only until the next
      // call on the cursor.
      FReply.Records.push_back(DecodeTileRecord(FReply.Zoom, std::string(BytesOf(key)),
                                                std::string(BytesOf(value)), FChecks));
      bytes += static_cast<int64_t>(key.size + value.size) + kRecordOverhead;
    }
    // The end of the file is a normal end of the page; a break at the byte count leaves rc at 0.
    return rc == DB_NOTFOUND ? 0 : rc;
  }

 private:
  // The record checks for a record of any tile file, and the content checks as asked.
  static TRecordChecks ChecksOf(const TTileRecordsRequest& ARequest) {
    // Without the content checks RecordChecksOf gives .tne and .tnev files no checks at all, yet
    // DecodeValue needs a value that passed them. Hence Records is set for every file.
    TRecordChecks checks = RecordChecksOf(ARequest.FileName, true, ARequest.Content);
    checks.Records = true;
    return checks;
  }

  // Puts the cursor on the first record of the page.
  int First(DBC* ACursor, DBT& AKey, DBT& AValue) const {
    if (FRequest.After.empty()) return ACursor->get(ACursor, &AKey, &AValue, DB_FIRST);
    AKey.data = const_cast<char*>(FRequest.After.data());
    AKey.size = static_cast<uint32_t>(FRequest.After.size());
    // Finds the first key not below After, so the page goes on properly even when that key has
    // since gone from the file. When it is still there, it was in the page before and is stepped
    // over: after k2 among k1, k2, k3 the page starts at k3.
    int rc = ACursor->get(ACursor, &AKey, &AValue, DB_SET_RANGE);
    if (rc == 0 && BytesOf(AKey) == FRequest.After)
      rc = ACursor->get(ACursor, &AKey, &AValue, DB_NEXT);
    return rc;
  }

  const TTileRecordsRequest& FRequest;
  TTileRecordsReply& FReply;
  const TRecordChecks FChecks;
};

// Returns why the B-tree file AReadFrom (the path of a descriptor that holds it open)
// could not be read through the page, "" when it could.
std::string ReadPage(const std::string& AReadFrom, const TTileRecordsRequest& ARequest,
                     TTileRecordsReply& AReply) {
  TDbHandle db;
  int rc = db.Code();
  if (rc == 0)
    rc = db->open(db.Get(), nullptr, AReadFrom.c_str(), nullptr, DB_UNKNOWN, DB_RDONLY, 0);
  DBTYPE type = DB_UNKNOWN;
  if (rc == 0) rc = db->get_type(db.Get(), &type);
  if (rc == 0 && type != DB_BTREE) return "not a B-tree database";
  if (rc == 0) rc = TPageReader(ARequest, AReply).Read(db.Get());
  // Closes after a failed read as well, but the code of the close counts only when nothing failed
  // earlier, so the first error is the one reported.
  const int closeRc = db.Close();
  if (rc == 0) rc = closeRc;
  return rc == 0 ? std::string() : db_strerror(rc);
}

bool HasTileExtension(const std::string& AFileName) {
  const std::string ext = LowerCaseAscii(ExtractFileExt(AFileName));
  return std::any_of(std::begin(kBerkeleyDBFileExtensions), std::end(kBerkeleyDBFileExtensions),
                     [&ext](const char* AKnown) { return ext == AKnown; });
}

// Returns why the file could not be read, "" when the page was read into AReply.
std::string ReadTileFilePage(const TTileRecordsRequest& ARequest, TTileRecordsReply& AReply) {
  TBerkeleyDBFileNameParser name;
  if (!HasTileExtension(ARequest.FileName)) return "not a tile file";
  if (!name.DoParse(ARequest.FileName)) return "not in the cache layout";
  // Set before any record is read, since TPageReader decodes each with this zoom.
  AReply.Zoom = name.FZoom;
  // Non-blocking: a FIFO in the file's place must not stall the worker.
  const TFileDescriptor fd(
      open(ARequest.FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.IsOpen()) return std::strerror(errno);
  struct stat st;
  if (fstat(fd.Get(), &st) != 0) return std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  // Through the descriptor's path libdb opens the very file that fstat examined, even if the name
  // now leads to another. The descriptor stays open until ReadPage returns.
  return ReadPage("/proc/self/fd/" + std::to_string(fd.Get()), ARequest, AReply);
}

}  // namespace

std::string EncodeTileRecordsRequest(const TTileRecordsRequest& ARequest) {
  return TWireWriter()
      .Text(ARequest.FileName)
      .Text(ARequest.After)
      .Int(ARequest.PageBytes)
      .Int(ARequest.Content)
      .Bytes();
}

TTileRecordsRequest DecodeTileRecordsRequest(std::string_view APayload) {
  TWireReader reader(APayload);
  TTileRecordsRequest request;
  request.FileName = reader.Text();
  request.After = reader.Text();
  request.PageBytes = reader.Int();
  request.Content = reader.Int() != 0;
  return request;
}

std::string EncodeTileRecordsReply(const TTileRecordsReply& AReply) {
  TWireWriter writer;
  writer.Text(AReply.Error).Int(AReply.Zoom).Int(AReply.More);
  // The count goes ahead of the records, as the decoder has no other sign of where they end.
  writer.Int(static_cast<int64_t>(AReply.Records.size()));
  for (const TTileRecord& record : AReply.Records) EncodeRecord(writer, record);
  return writer.Bytes();
}

TTileRecordsReply DecodeTileRecordsReply(std::string_view APayload) {
  TWireReader reader(APayload);
  TTileRecordsReply reply;
  reply.Error = reader.Text();
  reply.Zoom = static_cast<uint8_t>(reader.Int());
  reply.More = reader.Int() != 0;
  const int64_t count = reader.Int();
  for (int64_t i = 0; i < count; ++i) reply.Records.push_back(DecodeRecord(reader, reply.Zoom));
  return reply;
}

TTileRecordsReply RunTileRecordsJob(const TTileRecordsRequest& ARequest) {
  TTileRecordsReply reply;
  try {
    reply.Error = ReadTileFilePage(ARequest, reply);
  } catch (...) {
    reply.Error = DescribeCurrentException().Message;
  }
  // More may already be set when closing the database fails after a full page.
  if (!reply.Error.empty()) reply.More = false;
  return reply;
}

TWorkerJobHandler MakeTileRecordsJobHandler(const TTestControl& AControl) {
  // The two settings are captured by copy, so the handler holds no reference to AControl.
  return
      [crashOn = AControl.ExportCrashOn, pause = AControl.ExportPause](std::string_view APayload) {
        const TTileRecordsRequest request = DecodeTileRecordsRequest(APayload);
        AbortIfNameEndsWith(crashOn, request.FileName);
        if (pause.count() > 0) std::this_thread::sleep_for(pause);
        return EncodeTileRecordsReply(RunTileRecordsJob(request));
      };
}
