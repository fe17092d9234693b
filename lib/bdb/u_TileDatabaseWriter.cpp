/*
 * Builds a B-tree file through one libdb handle and makes it durable at the end. The constructor
 * sets up and opens the handle, Put and Has work on it, and Finish closes it, which writes the
 * cache out, before syncing the file through a descriptor of its own. Finish gives up the handle,
 * so neither Put nor Has may follow it.
 */
#include "u_TileDatabaseWriter.h"

#include <db.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

// A writer given up closes its database without writing the cache back: the caller
// removes the file.
TTileDatabaseWriter::TTileDatabaseWriter(const std::string& AFileName, uint32_t APageSize)
    : FFileName(AFileName), FDb(DB_NOSYNC) {
  if (FDb.Code() != 0) Fail("cannot make a database handle", FDb.Code());
  // Page size and cache size have to be set before open.
  FDb->set_pagesize(FDb.Get(), APageSize);
  FDb->set_cachesize(FDb.Get(), 0, kCacheBytes, 1);
  const int rc = FDb->open(FDb.Get(), nullptr, AFileName.c_str(), nullptr, DB_BTREE, DB_CREATE, 0);
  // Fail throws out of the constructor, so this class's destructor does not run, but FDb is
  // already built and closes its handle.
  if (rc != 0) Fail("cannot create " + AFileName, rc);
}

void TTileDatabaseWriter::Fail(const std::string& AWhat, int ACode) const {
  throw EInOutError(AWhat + ": " + db_strerror(ACode));
}

bool TTileDatabaseWriter::Put(const TSalvagedRecord& ARecord) {
  DBT key = BytesOf(ARecord.Key, ARecord.KeySize);
  DBT value = BytesOf(ARecord.Value, ARecord.ValueSize);
  // Stores a new key, or only reports that it exists; the second put then overwrites, so of two
  // records with one key the later stays.
  int rc = FDb->put(FDb.Get(), nullptr, &key, &value, DB_NOOVERWRITE);
  const bool existed = rc == DB_KEYEXIST;
  if (existed) rc = FDb->put(FDb.Get(), nullptr, &key, &value, 0);
  if (rc != 0) Fail("cannot write to " + FFileName, rc);
  return existed;
}

bool TTileDatabaseWriter::Has(const uint8_t* AKey, int32_t AKeySize) {
  DBT key = BytesOf(AKey, AKeySize);
  return FDb->exists(FDb.Get(), nullptr, &key, 0) == 0;
}

void TTileDatabaseWriter::Finish() {
  const int rc = FDb.Close();
  if (rc != 0) Fail("cannot write " + FFileName, rc);
  if (!SyncFile(FFileName))
    throw EInOutError("cannot sync " + FFileName + ": " + std::strerror(errno));
}
