#include "u_DbHandle.h"

#include <db.h>

#include <utility>

namespace {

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
  return db->verify(db, AFileName.c_str(), nullptr, AOut, AFlags);
}

TDbCursor::TDbCursor(DB* ADb) { FCode = ADb->cursor(ADb, nullptr, &FCursor, 0); }

int TDbCursor::Close() {
  DBC* cursor = std::exchange(FCursor, nullptr);
  return cursor == nullptr ? 0 : cursor->close(cursor);
}
