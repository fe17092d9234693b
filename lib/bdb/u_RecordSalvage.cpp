#include "u_RecordSalvage.h"

#include <db.h>
#include <stdio.h>

#include <cerrno>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "u_PageSalvage.h"
#include "u_SalvageTextReader.h"

namespace {

void DropError(const DB_ENV*, const char*, const char*) {}
void DropMessage(const DB_ENV*, const char*) {}

// A DB handle without environment that prints nothing. DB->verify closes the handle
// itself, so a handle that went there is released from this holder first.
class TQuietDb {
 public:
  TQuietDb() {
    FCode = db_create(&FDb, nullptr, 0);
    if (FCode != 0) {
      FDb = nullptr;
      return;
    }
    FDb->set_errcall(FDb, DropError);
    FDb->set_msgcall(FDb, DropMessage);
  }
  ~TQuietDb() {
    if (FDb != nullptr) FDb->close(FDb, 0);
  }
  TQuietDb(const TQuietDb&) = delete;
  TQuietDb& operator=(const TQuietDb&) = delete;

  // Returns libdb's code of making the handle.
  int Code() const { return FCode; }
  DB* Get() const { return FDb; }
  DB* Release() { return std::exchange(FDb, nullptr); }

 private:
  DB* FDb = nullptr;
  int FCode = 0;
};

int VerifyStructure(const std::string& AFileName) {
  TQuietDb db;
  if (db.Code() != 0) return db.Code();
  DB* handle = db.Release();
  return handle->verify(handle, AFileName.c_str(), nullptr, nullptr, 0);
}

TSalvagedRecord RecordOf(const DBT& AKey, const DBT& AValue) {
  return {static_cast<const uint8_t*>(AKey.data), static_cast<int32_t>(AKey.size),
          static_cast<const uint8_t*>(AValue.data), static_cast<int32_t>(AValue.size)};
}

int ReadWithCursor(const std::string& AFileName, const TOnSalvagedRecord& AOnRecord) {
  TQuietDb db;
  if (db.Code() != 0) return db.Code();
  DB* handle = db.Get();
  int rc = handle->open(handle, nullptr, AFileName.c_str(), nullptr, DB_UNKNOWN, DB_RDONLY, 0);
  if (rc != 0) return rc;
  DBC* cursor = nullptr;
  rc = handle->cursor(handle, nullptr, &cursor, 0);
  if (rc != 0) return rc;
  const std::unique_ptr<DBC, int (*)(DBC*)> closer(
      cursor, [](DBC* ACursor) { return ACursor->close(ACursor); });
  DBT key = {};
  DBT value = {};
  while ((rc = cursor->get(cursor, &key, &value, DB_NEXT)) == 0) AOnRecord(RecordOf(key, value));
  return rc == DB_NOTFOUND ? 0 : rc;
}

// The stream that libdb's salvage prints to: its text goes to the reader. An exception
// of the reader is kept and ends the stream; libdb is C and must not be unwound.
struct TSalvageSink {
  TSalvageTextReader Reader;
  std::exception_ptr Failure;

  static ssize_t Write(void* ACookie, const char* AData, size_t ASize) {
    auto* sink = static_cast<TSalvageSink*>(ACookie);
    if (sink->Failure) return -1;
    try {
      sink->Reader.Take(std::string_view(AData, ASize));
      return static_cast<ssize_t>(ASize);
    } catch (...) {
      sink->Failure = std::current_exception();
      return -1;
    }
  }
};

constexpr size_t kSinkBuffer = 1 << 16;

int RunSalvage(const std::string& AFileName, bool AAggressive, TSalvageSink& ASink) {
  TQuietDb db;
  if (db.Code() != 0) return db.Code();
  FILE* stream = fopencookie(
      &ASink, "w", cookie_io_functions_t{nullptr, &TSalvageSink::Write, nullptr, nullptr});
  if (stream == nullptr) return errno;
  setvbuf(stream, nullptr, _IOFBF, kSinkBuffer);
  DB* handle = db.Release();
  const int rc = handle->verify(handle, AFileName.c_str(), nullptr, stream,
                                DB_SALVAGE | (AAggressive ? DB_AGGRESSIVE : 0));
  fclose(stream);
  return rc;
}

}  // namespace

TSalvageOutcome SalvageRecords(const std::string& AFileName, bool AAggressive, bool ASkipVerify,
                               const TOnSalvagedRecord& AOnRecord, const TOnLostRecord& AOnLost) {
  if (!AAggressive) {
    if (!ASkipVerify && VerifyStructure(AFileName) == 0)
      return {ReadWithCursor(AFileName, AOnRecord), 0};
    if (std::optional<TSalvageOutcome> pages = SalvagePages(AFileName, AOnRecord, AOnLost))
      return *pages;
  }
  TSalvageSink sink{TSalvageTextReader(AOnRecord), nullptr};
  TSalvageOutcome outcome;
  outcome.Code = RunSalvage(AFileName, AAggressive, sink);
  if (sink.Failure) std::rethrow_exception(sink.Failure);
  sink.Reader.Finish();
  outcome.Unreadable = sink.Reader.Unreadable();
  return outcome;
}
