#include "u_TileDatabaseWriter.h"

#include <db.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "u_Exceptions.h"
#include "u_FileDescriptor.h"

namespace {

// The cache of one writer: a 1 MB tile file fits, so its pages are written once.
constexpr uint32_t kCacheBytes = 4u << 20;

DBT BytesOf(const uint8_t* AData, int32_t ASize) {
  DBT dbt = {};
  dbt.data = const_cast<uint8_t*>(AData);
  dbt.size = static_cast<u_int32_t>(ASize);
  return dbt;
}

bool SyncFile(const std::string& AFileName) {
  TFileDescriptor fd(open(AFileName.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.IsOpen()) return false;
  const bool synced = fsync(fd.Get()) == 0;
  return fd.Close() && synced;
}

}  // namespace

TTileDatabaseWriter::TTileDatabaseWriter(const std::string& AFileName, uint32_t APageSize)
    : FFileName(AFileName) {
  int rc = db_create(&FDb, nullptr, 0);
  if (rc != 0) {
    FDb = nullptr;
    Fail("cannot make a database handle", rc);
  }
  FDb->set_errcall(FDb, [](const DB_ENV*, const char*, const char*) {});
  FDb->set_pagesize(FDb, APageSize);
  FDb->set_cachesize(FDb, 0, kCacheBytes, 1);
  rc = FDb->open(FDb, nullptr, AFileName.c_str(), nullptr, DB_BTREE, DB_CREATE, 0);
  if (rc != 0) Fail("cannot create " + AFileName, rc);
}

TTileDatabaseWriter::~TTileDatabaseWriter() {
  if (FDb != nullptr) FDb->close(FDb, DB_NOSYNC);
}

void TTileDatabaseWriter::Fail(const std::string& AWhat, int ACode) const {
  throw EInOutError(AWhat + ": " + db_strerror(ACode));
}

bool TTileDatabaseWriter::Put(const TSalvagedRecord& ARecord) {
  DBT key = BytesOf(ARecord.Key, ARecord.KeySize);
  DBT value = BytesOf(ARecord.Value, ARecord.ValueSize);
  int rc = FDb->put(FDb, nullptr, &key, &value, DB_NOOVERWRITE);
  const bool existed = rc == DB_KEYEXIST;
  if (existed) rc = FDb->put(FDb, nullptr, &key, &value, 0);
  if (rc != 0) Fail("cannot write to " + FFileName, rc);
  return existed;
}

bool TTileDatabaseWriter::Has(const uint8_t* AKey, int32_t AKeySize) {
  DBT key = BytesOf(AKey, AKeySize);
  return FDb->exists(FDb, nullptr, &key, 0) == 0;
}

void TTileDatabaseWriter::Finish() {
  DB* db = std::exchange(FDb, nullptr);
  const int rc = db->close(db, 0);
  if (rc != 0) Fail("cannot write " + FFileName, rc);
  if (!SyncFile(FFileName))
    throw EInOutError("cannot sync " + FFileName + ": " + std::strerror(errno));
}
