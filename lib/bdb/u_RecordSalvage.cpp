/*
 * Tries the cheaper ways to the records first. A file that verifies is walked with a cursor; one
 * that does not, or is not to be verified, goes to the page reader. When that returns none, or the
 * caller wants the aggressive way, libdb prints its salvage into a stream whose writes feed the
 * text reader. The sink ties the two together and must outlive the stream.
 */
#include "u_RecordSalvage.h"

#include <db.h>
#include <stdio.h>

#include <cerrno>
#include <exception>
#include <optional>

#include "u_DbHandle.h"
#include "u_PageSalvage.h"
#include "u_SalvageTextReader.h"

namespace {

TSalvagedRecord RecordOf(const DBT& AKey, const DBT& AValue) {
  return {static_cast<const uint8_t*>(AKey.data), static_cast<int32_t>(AKey.size),
          static_cast<const uint8_t*>(AValue.data), static_cast<int32_t>(AValue.size)};
}

int ReadWithCursor(const std::string& AFileName, const TOnSalvagedRecord& AOnRecord) {
  TDbHandle db;
  if (db.Code() != 0) return db.Code();
  int rc = db->open(db.Get(), nullptr, AFileName.c_str(), nullptr, DB_UNKNOWN, DB_RDONLY, 0);
  if (rc != 0) return rc;
  // Declared after db, so it is destroyed first: a cursor has to be closed before its database.
  const TDbCursor cursor(db.Get());
  if (cursor.Code() != 0) return cursor.Code();
  // With no flags set, libdb points these at its own memory, good only until the cursor's next
  // get, so AOnRecord must copy what it keeps.
  DBT key = {};
  DBT value = {};
  while ((rc = cursor->get(cursor.Get(), &key, &value, DB_NEXT)) == 0)
    AOnRecord(RecordOf(key, value));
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
  TDbHandle db;
  if (db.Code() != 0) return db.Code();
  FILE* stream = fopencookie(
      &ASink, "w", cookie_io_functions_t{nullptr, &TSalvageSink::Write, nullptr, nullptr});
  if (stream == nullptr) return errno;
  setvbuf(stream, nullptr, _IOFBF, kSinkBuffer);
  const int rc = db.Verify(AFileName, stream, DB_SALVAGE | (AAggressive ? DB_AGGRESSIVE : 0));
  // Pushes the text still buffered through Write, so the reader has all of it, and Failure is
  // final, only after this.
  fclose(stream);
  return rc;
}

}  // namespace

TSalvageOutcome SalvageRecords(const std::string& AFileName, bool AAggressive, bool ASkipVerify,
                               const TOnSalvagedRecord& AOnRecord, const TOnLostRecord& AOnLost) {
  if (!AAggressive) {
    if (!ASkipVerify && TDbHandle().Verify(AFileName) == 0)
      return {ReadWithCursor(AFileName, AOnRecord), 0};
    if (std::optional<TSalvageOutcome> pages = SalvagePages(AFileName, AOnRecord, AOnLost))
      return *pages;
  }
  TSalvageSink sink{TSalvageTextReader(AOnRecord), nullptr};
  TSalvageOutcome outcome;
  outcome.Code = RunSalvage(AFileName, AAggressive, sink);
  // Comes before Finish, which would otherwise take text cut off by the exception for a last line.
  if (sink.Failure) std::rethrow_exception(sink.Failure);
  sink.Reader.Finish();
  outcome.Unreadable = sink.Reader.Unreadable();
  return outcome;
}
