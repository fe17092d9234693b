#include "u_DbHandle.h"

#include <db.h>

#include <utility>

namespace {

// The cache of a verification. DB->verify keeps what it learns of every page in
// databases of its own in the handle's cache; libdb's default of 256 KiB spills them to
// temporary files for a tile file of a megabyte, which took half the verification's time.
constexpr uint32_t kVerifyCacheBytes = 8u << 20;

void DropError(const DB_ENV*, const char*, const char*) {}
void DropMessage(const DB_ENV*, const char*) {}

}  // namespace

TDbHandle::TDbHandle(uint32_t ACloseFlags) : FCloseFlags(ACloseFlags) {
  FCode = db_create(&FDb, nullptr, 0);
  if (FCode != 0) {
    FDb = nullptr;
    return;
  }
  FDb->set_errcall(FDb, DropError);
  FDb->set_msgcall(FDb, DropMessage);
}

int TDbHandle::Close(uint32_t AFlags) {
  DB* db = std::exchange(FDb, nullptr);
  return db == nullptr ? 0 : db->close(db, AFlags);
}

int TDbHandle::Verify(const std::string& AFileName, FILE* AOut, uint32_t AFlags) {
  DB* db = std::exchange(FDb, nullptr);
  if (db == nullptr) return FCode;
  // A cache that cannot be had leaves the default one, which verifies all the same.
  (void)db->set_cachesize(db, 0, kVerifyCacheBytes, 1);
  return db->verify(db, AFileName.c_str(), nullptr, AOut, AFlags);
}

TDbCursor::TDbCursor(DB* ADb) { FCode = ADb->cursor(ADb, nullptr, &FCursor, 0); }

int TDbCursor::Close() {
  DBC* cursor = std::exchange(FCursor, nullptr);
  return cursor == nullptr ? 0 : cursor->close(cursor);
}
