/*
 * Runs SQL text and kept statements against one SQLite connection and turns SQLite result codes
 * into exceptions. A one-shot call goes from prepare through RunFinalized to StepRows, which hands
 * rows to the callback, and ends in FinalizeChecked, so its statement never outlives the call.
 * Caller-owned statements start at PrepareStatement, take binds and runs through ExecPrepared or
 * FetchPrepared, and must go through ClosePrepared before the connection is closed. CheckError
 * reads the connection's latest error, so it has to follow the failing call directly. The
 * collation part orders text with embedded numbers and is reached from SQLite through C callbacks.
 */
#include "SQLite3Handler.h"

#include <dlfcn.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

namespace {

// The module (shared library or program) that holds SQLite's code, "" when none is found.
std::string SQLiteModulePath() {
  Dl_info info{};
  // dladdr returns 0 when no loaded module contains the address; the name is tested too, because a
  // std::string must not be built from null.
  if (dladdr(reinterpret_cast<void*>(&sqlite3_libversion), &info) == 0 || !info.dli_fname)
    return {};
  return info.dli_fname;
}

// A failed prepare as SQLite would report it; a closed record never reaches SQLite.
int PrepareText(sqlite3* ADb, std::string_view ASQLText, sqlite3_stmt** AStmt) {
  if (!ADb) return SQLITE_MISUSE;
  // The length is passed because a string_view need not end in NUL. The null tail argument drops
  // whatever follows the first statement.
  return sqlite3_prepare_v2(ADb, ASQLText.data(), static_cast<int>(ASQLText.size()), AStmt,
                            nullptr);
}

int LogicalCollation(void*, int ALen1, const void* AText1, int ALen2, const void* AText2) {
  return CompareLogical(ALen1, AText1, ALen2, AText2);
}

// Registers the logical comparison under whatever collation name the database asks for.
// SQLite only asks for its three text encodings; anything else registers nothing, so the
// statement fails with SQLite's missing-collation error rather than unwinding through C.
void CollationNeeded(void*, sqlite3* ADb, int AEncoding, const char* AName) {
  // The registration names SQLITE_UTF8 whatever AEncoding asks for, so SQLite converts UTF-16 text
  // before calling LogicalCollation. CompareLogical depends on this, as it works on single bytes
  // and stops at a NUL.
  if (AEncoding == SQLITE_UTF8 || AEncoding == SQLITE_UTF16LE || AEncoding == SQLITE_UTF16BE)
    sqlite3_create_collation(ADb, AName, SQLITE_UTF8, nullptr, LogicalCollation);
}

bool IsDigit(unsigned char AByte) { return AByte >= '0' && AByte <= '9'; }

// Reads the run of digits at APos, advancing APos past it; returns the run without its
// leading zeros, and the full run length in ADigits.
std::string_view ReadDigitRun(std::string_view AText, size_t& APos, size_t& ADigits) {
  const size_t start = APos;
  while (APos < AText.size() && IsDigit(static_cast<unsigned char>(AText[APos]))) ++APos;
  // For "007x" read from 0, APos ends at 3, ADigits is 3 and the result is "7". For "000" the
  // result is empty and ADigits is 3.
  ADigits = APos - start;
  size_t significant = start;
  while (significant < APos && AText[significant] == '0') ++significant;
  return AText.substr(significant, APos - significant);
}

// Compares two digit runs by value; equal zero runs by digit count.
int CompareDigitRuns(std::string_view A, size_t ADigitsA, std::string_view B, size_t ADigitsB) {
  // Without leading zeros the longer run is the larger number: "10" beats "9" by 2 digits to 1.
  // Nothing is converted to an integer, so long runs cannot overflow.
  if (A.size() != B.size()) return A.size() < B.size() ? -1 : 1;
  // At equal length, byte order is numeric order, as the digits' codes ascend.
  if (const int c = A.compare(B); c != 0) return c < 0 ? -1 : 1;
  // Both runs are empty here only when both consist of zeros, so "0" sorts before "00", while "01"
  // and "1" stay equal.
  if (A.empty() && ADigitsA != ADigitsB) return ADigitsA < ADigitsB ? -1 : 1;
  return 0;
}

// A text of the comparison ends at its length or at a NUL byte.
std::string_view AsText(int ALen, const void* AText) {
  if (!AText || ALen <= 0) return {};
  const std::string_view all(static_cast<const char*>(AText), static_cast<size_t>(ALen));
  // Without a NUL, find gives npos and substr then keeps the whole text.
  return all.substr(0, all.find('\0'));
}

// Resets a kept statement and clears its parameters when a run leaves, however it leaves.
struct TStmtResetGuard {
  sqlite3_stmt* Stmt;
  ~TStmtResetGuard() {
    if (!Stmt) return;
    // The reset ends the run but keeps the bound values, so they need a clearing call of their
    // own. The reset's result is not needed: it repeats the error of the last step, which StepRows
    // has already raised.
    sqlite3_reset(Stmt);
    sqlite3_clear_bindings(Stmt);
  }
};

}  // namespace

int CompareLogical(int ALen1, const void* AText1, int ALen2, const void* AText2) {
  const std::string_view t1 = AsText(ALen1, AText1);
  const std::string_view t2 = AsText(ALen2, AText2);
  size_t i1 = 0, i2 = 0;
  // Each pass consumes one equal byte or one equal digit run from both texts. With "a2" and "a10",
  // the first pass skips 'a' and the second compares the runs "2" and "10" by length and returns
  // -1.
  for (;;) {
    // A text that ends first sorts first, so "a" comes before "a1" and an empty text before any
    // other.
    if (i1 == t1.size()) return i2 == t2.size() ? 0 : -1;
    if (i2 == t2.size()) return 1;
    const auto c1 = static_cast<unsigned char>(t1[i1]);
    const auto c2 = static_cast<unsigned char>(t2[i2]);
    const bool d1 = IsDigit(c1), d2 = IsDigit(c2);
    // A digit sorts before every non-digit, even one with a smaller byte value: "1" comes before "
    // ".
    if (d1 != d2) return d1 ? -1 : 1;
    if (!d1) {
      if (c1 != c2) return c1 < c2 ? -1 : 1;
      ++i1, ++i2;
      continue;
    }
    size_t digits1 = 0, digits2 = 0;
    const std::string_view run1 = ReadDigitRun(t1, i1, digits1);
    const std::string_view run2 = ReadDigitRun(t2, i2, digits2);
    // Equal runs may differ in length, so the two positions can drift apart. For "a01b" and "a1b"
    // they are 3 and 2 after the runs; both then meet 'b' and the result is 0.
    if (const int c = CompareDigitRuns(run1, digits1, run2, digits2); c != 0) return c;
  }
}

int SQLiteBusyHandler(void* AContext, int ACallsBefore) {
  const auto tryCount = static_cast<int>(reinterpret_cast<intptr_t>(AContext));
  // With a count of 3, calls 0, 1 and 2 sleep and retry, and call 3 gives up. A count of 0 or less
  // gives up at once.
  if (ACallsBefore >= tryCount) return 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return 1;
}

// TSQLite3StmtData

void TSQLite3StmtData::Init() {
  // The pointer is dropped without being finalized, so a statement still held here must be closed
  // first.
  Stmt = nullptr;
  Cancelled = false;
}

bool TSQLite3StmtData::IsNull(int32_t iCol) const { return ColumnType(iCol) == SQLITE_NULL; }
int32_t TSQLite3StmtData::ColumnInt(int32_t iCol) const { return sqlite3_column_int(Stmt, iCol); }
int64_t TSQLite3StmtData::ColumnInt64(int32_t iCol) const {
  return sqlite3_column_int64(Stmt, iCol);
}
double TSQLite3StmtData::ColumnDouble(int32_t iCol) const {
  return sqlite3_column_double(Stmt, iCol);
}

int32_t TSQLite3StmtData::ColumnIntDef(int32_t iCol, int32_t AValueIfNull) const {
  // The NULL test is needed because SQLite reads NULL as integer 0, which a stored 0 would equal.
  return IsNull(iCol) ? AValueIfNull : ColumnInt(iCol);
}

std::string TSQLite3StmtData::ColumnAsString(int32_t iCol) const {
  // The text call must come before the byte count: it converts the value to UTF-8, and the count
  // then refers to that form. Building from the count keeps NUL bytes inside the text.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(Stmt, iCol));
  if (!text) return {};
  return std::string(text, static_cast<size_t>(sqlite3_column_bytes(Stmt, iCol)));
}

std::string TSQLite3StmtData::ColumnAsAnsiString(int32_t iCol) const {
  return ColumnAsString(iCol);
}

std::u16string TSQLite3StmtData::ColumnAsWideString(int32_t iCol) const {
  const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(Stmt, iCol));
  if (!text) return {};
  // SQLite counts bytes, and a char16_t unit takes two, so 10 bytes give 5 units.
  return std::u16string(text, static_cast<size_t>(sqlite3_column_bytes16(Stmt, iCol)) / 2);
}

int32_t TSQLite3StmtData::ColumnBlobSize(int32_t iCol) const {
  return sqlite3_column_bytes(Stmt, iCol);
}
const void* TSQLite3StmtData::ColumnBlobData(int32_t iCol) const {
  // SQLite gives null for a zero-length blob as well as for NULL; IsNull tells them apart.
  return sqlite3_column_blob(Stmt, iCol);
}
int32_t TSQLite3StmtData::ColumnCount() const { return sqlite3_column_count(Stmt); }
const char* TSQLite3StmtData::ColumnName(int32_t iCol) const {
  return sqlite3_column_name(Stmt, iCol);
}
int32_t TSQLite3StmtData::ColumnType(int32_t iCol) const { return sqlite3_column_type(Stmt, iCol); }
const char* TSQLite3StmtData::ColumnDeclType(int32_t iCol) const {
  return sqlite3_column_decltype(Stmt, iCol);
}

// TSQLite3DbHandler: connection

bool TSQLite3DbHandler::Init() {
  enum class TLibState { Unknown, Ready, Failed };
  static std::mutex guard;
  static TLibState state = TLibState::Unknown;
  Sqlite3Handle = nullptr;
  // The state is shared by all connections, so the lock makes concurrent first calls start the
  // library once.
  const std::lock_guard<std::mutex> lock(guard);
  if (state == TLibState::Unknown) {
    // The outcome is stored before the exception is raised, so later calls return false without
    // trying again.
    state = sqlite3_initialize() == SQLITE_OK ? TLibState::Ready : TLibState::Failed;
    if (state == TLibState::Failed)
      throw ESQLite3SimpleError("Can't load library: " + SQLiteModulePath() + ".");
  }
  return state == TLibState::Ready;
}

std::string TSQLite3DbHandler::LibVersionInfo() const {
  const std::string path = SQLiteModulePath();
  if (path.empty()) return "not loaded!";
  return std::string(sqlite3_libversion()) + " at " + path;
}

void TSQLite3DbHandler::Open(const std::string& ADbFileName, int32_t AOpenFlags,
                             bool ASupportLogicalCollation) {
  // The open call overwrites the handle, so the previous connection has to be closed before it.
  Close();
  AfterOpen(sqlite3_open_v2(ADbFileName.c_str(), &Sqlite3Handle, AOpenFlags, nullptr),
            ASupportLogicalCollation);
}

void TSQLite3DbHandler::OpenW(const std::u16string& ADbFileName, bool ASupportLogicalCollation) {
  Close();
  AfterOpen(sqlite3_open16(ADbFileName.c_str(), &Sqlite3Handle), ASupportLogicalCollation);
}

void TSQLite3DbHandler::AfterOpen(int AResult, bool ASupportLogicalCollation) {
  try {
    // SQLite usually supplies a handle even when opening fails, and the error message is read from
    // it. CheckError copies that message into the exception before the handler below closes the
    // handle.
    CheckError(AResult != SQLITE_OK);
    if (ASupportLogicalCollation) sqlite3_collation_needed(Sqlite3Handle, nullptr, CollationNeeded);
  } catch (...) {
    Close();
    throw;
  }
}

void TSQLite3DbHandler::Close() {
  if (!Sqlite3Handle) return;
  sqlite3_close(Sqlite3Handle);
  Sqlite3Handle = nullptr;
}

bool TSQLite3DbHandler::Opened() const { return Sqlite3Handle != nullptr; }
bool TSQLite3DbHandler::Closed() const { return Sqlite3Handle == nullptr; }

// TSQLite3DbHandler: statement runners

void TSQLite3DbHandler::ExecSQL(std::string_view ASQLText, int32_t* ARowsAffectedPtr) {
  OpenSQLWithTEXTW(ASQLText, nullptr, nullptr, true, false, nullptr, 0, ARowsAffectedPtr);
}

template <typename TBody>
int32_t TSQLite3DbHandler::RunFinalized(TSQLite3StmtData& AStmtData, TBody ABody) {
  int32_t result;
  // FinalizeChecked may raise, which a destructor must not do during unwinding, so both ways out
  // call it explicitly. After a failed step its exception replaces the one in flight; after a
  // failed bind or a raising callback the original one goes on.
  try {
    result = ABody();
  } catch (...) {
    FinalizeChecked(AStmtData);  // raises in turn when the statement failed
    throw;
  }
  FinalizeChecked(AStmtData);
  return result;
}

void TSQLite3DbHandler::ExecSQLWithBLOB(std::string_view ASQLText, const void* ABufferPtr,
                                        int32_t ABufferLen, int32_t* ARowsAffectedPtr) {
  TSQLite3StmtData stmt;
  CheckError(PrepareText(Sqlite3Handle, ASQLText, &stmt.Stmt) != SQLITE_OK);
  RunFinalized(stmt, [&] {
    // SQLITE_STATIC makes SQLite read the caller's buffer directly, which works because the
    // statement is finalized before this method returns.
    CheckError(sqlite3_bind_blob(stmt.Stmt, 1, ABufferPtr, ABufferLen, SQLITE_STATIC) != SQLITE_OK);
    const int rc = sqlite3_step(stmt.Stmt);
    CheckError(rc != SQLITE_ROW && rc != SQLITE_DONE);
    if (ARowsAffectedPtr) *ARowsAffectedPtr = sqlite3_changes(Sqlite3Handle);
    return rc;
  });
}

void TSQLite3DbHandler::ExecSQLWithTEXTW(std::string_view ASQLText, bool AWithTEXTW,
                                         const char16_t* AWideTextBuffer, int32_t AWideTextLength,
                                         int32_t* ARowsAffectedPtr) {
  OpenSQLWithTEXTW(ASQLText, nullptr, nullptr, true, AWithTEXTW, AWideTextBuffer, AWideTextLength,
                   ARowsAffectedPtr);
}

int32_t TSQLite3DbHandler::OpenSQL(std::string_view ASQLText,
                                   const TSQLiteOpenStatementProc& ACallbackProc,
                                   void* ACallbackPtr, bool ARaiseOnOpenError) {
  return OpenSQLWithTEXTW(ASQLText, ACallbackProc, ACallbackPtr, ARaiseOnOpenError, false, nullptr,
                          0, nullptr);
}

int32_t TSQLite3DbHandler::OpenSQLWithTEXTW(std::string_view ASQLText,
                                            const TSQLiteOpenStatementProc& ACallbackProc,
                                            void* ACallbackPtr, bool ARaiseOnOpenError,
                                            bool AWithTEXTW, const char16_t* AWideTextBuffer,
                                            int32_t AWideTextLength, int32_t* ARowsAffectedPtr) {
  TSQLite3StmtData stmt;
  if (const int rc = PrepareText(Sqlite3Handle, ASQLText, &stmt.Stmt); rc != SQLITE_OK) {
    // The flag covers only the prepare; errors while binding or stepping raise regardless. A
    // failed prepare leaves no statement, so there is nothing to finalize.
    CheckError(ARaiseOnOpenError);
    return rc;
  }
  return RunFinalized(stmt, [&] {
    if (AWithTEXTW) {
      // The size is in bytes, two per UTF-16 unit.
      CheckError(sqlite3_bind_text16(stmt.Stmt, 1, AWideTextBuffer, AWideTextLength * 2,
                                     SQLITE_STATIC) != SQLITE_OK);
    }
    return StepRows(stmt, ACallbackProc, ACallbackPtr, ARowsAffectedPtr);
  });
}

int32_t TSQLite3DbHandler::DeclareSQL(std::string_view ASQLText,
                                      const TSQLiteOpenStatementProc& ACallbackProc,
                                      void* ACallbackPtr, bool ARaiseOnOpenError) {
  TSQLite3StmtData stmt;
  if (const int rc = PrepareText(Sqlite3Handle, ASQLText, &stmt.Stmt); rc != SQLITE_OK) {
    CheckError(ARaiseOnOpenError);
    return rc;
  }
  return RunFinalized(stmt, [&] {
    const int32_t result = sqlite3_step(stmt.Stmt);
    // The step result is not checked first, so the callback also runs without a row, when it can
    // still read column names and the count. If the step failed, FinalizeChecked raises
    // afterwards.
    if (ACallbackProc) ACallbackProc(this, ACallbackPtr, &stmt);
    return result;
  });
}

int32_t TSQLite3DbHandler::StepRows(TSQLite3StmtData& AStmtData,
                                    const TSQLiteOpenStatementProc& ACallbackProc,
                                    void* ACallbackPtr, int32_t* ARowsAffectedPtr) {
  for (;;) {
    const int rc = sqlite3_step(AStmtData.Stmt);
    if (rc == SQLITE_ROW) {
      // Without a callback the rows are passed over, so that the statement still runs to
      // SQLITE_DONE.
      if (!ACallbackProc) continue;
      ACallbackProc(this, ACallbackPtr, &AStmtData);
      // A cancelled run returns SQLITE_ROW and leaves the caller's rows-affected variable
      // untouched.
      if (AStmtData.Cancelled) return rc;
    } else if (rc == SQLITE_DONE) {
      if (ARowsAffectedPtr) *ARowsAffectedPtr = sqlite3_changes(Sqlite3Handle);
      return rc;
    } else {
      CheckError(true);
    }
  }
}

void TSQLite3DbHandler::FinalizeChecked(TSQLite3StmtData& AStmtData) {
  const int rc = sqlite3_finalize(AStmtData.Stmt);
  // SQLite frees the statement even when finalize reports an error, so the pointer is cleared
  // before CheckError can raise; otherwise it would dangle.
  AStmtData.Stmt = nullptr;
  CheckError(rc != SQLITE_OK);
}

// TSQLite3DbHandler: caller-owned statements

bool TSQLite3DbHandler::PrepareStatement(TSQLite3StmtData* AStmtData, std::string_view ASQLText) {
  return PrepareText(Sqlite3Handle, ASQLText, &AStmtData->Stmt) == SQLITE_OK;
}

bool TSQLite3DbHandler::FetchPrepared(TSQLite3StmtData* AStmtData,
                                      const TSQLiteOpenStatementProc& ACallbackProc,
                                      void* ACallbackPtr) {
  // False means either the end of the rows or an error; the result of ClosePrepared tells which.
  if (sqlite3_step(AStmtData->Stmt) != SQLITE_ROW) return false;
  ACallbackProc(this, ACallbackPtr, AStmtData);
  return true;
}

bool TSQLite3DbHandler::ClosePrepared(TSQLite3StmtData* AStmtData) {
  const int rc = sqlite3_finalize(AStmtData->Stmt);
  AStmtData->Stmt = nullptr;
  return rc == SQLITE_OK;
}

void TSQLite3DbHandler::BindInt64(TSQLite3StmtData* AStmtData, int32_t AIndex, int64_t AValue) {
  CheckError(sqlite3_bind_int64(AStmtData->Stmt, AIndex, AValue) != SQLITE_OK);
}

void TSQLite3DbHandler::BindText(TSQLite3StmtData* AStmtData, int32_t AIndex,
                                 std::string_view AText) {
  // A view whose data pointer is null binds NULL, not empty text.
  CheckError(sqlite3_bind_text(AStmtData->Stmt, AIndex, AText.data(),
                               static_cast<int>(AText.size()), SQLITE_TRANSIENT) != SQLITE_OK);
}

void TSQLite3DbHandler::BindBlob(TSQLite3StmtData* AStmtData, int32_t AIndex,
                                 std::string_view ABytes) {
  CheckError(sqlite3_bind_blob(AStmtData->Stmt, AIndex, ABytes.data(),
                               static_cast<int>(ABytes.size()), SQLITE_STATIC) != SQLITE_OK);
}

int32_t TSQLite3DbHandler::ExecPrepared(TSQLite3StmtData* AStmtData,
                                        const TSQLiteOpenStatementProc& ACallbackProc,
                                        void* ACallbackPtr, int32_t* ARowsAffectedPtr) {
  const TStmtResetGuard reset{AStmtData->Stmt};
  // A flag left from an earlier cancelled run would stop this one after its first row.
  AStmtData->Cancelled = false;
  return StepRows(*AStmtData, ACallbackProc, ACallbackPtr, ARowsAffectedPtr);
}

// TSQLite3DbHandler: connection state and settings

int64_t TSQLite3DbHandler::LastInsertedRowId() const {
  return Sqlite3Handle ? sqlite3_last_insert_rowid(Sqlite3Handle) : 0;
}

void TSQLite3DbHandler::CheckError(bool AHasError) const {
  if (!AHasError) return;
  if (!Sqlite3Handle) throw ESQLite3SimpleError("SQLite3 error");
  throw ESQLite3ErrorWithCode(std::string(sqlite3_errmsg(Sqlite3Handle)) + " ( error code: " +
                              std::to_string(sqlite3_errcode(Sqlite3Handle)) + ")");
}

void TSQLite3DbHandler::SetBusyTryCount(int32_t ATryCount) {
  if (!Sqlite3Handle) return;
  // The count itself travels in the context pointer, so no memory has to outlive this call. A
  // connection has one busy handler, so this replaces the one set by SetBusyTimeout.
  sqlite3_busy_handler(Sqlite3Handle, SQLiteBusyHandler,
                       reinterpret_cast<void*>(static_cast<intptr_t>(ATryCount)));
}

void TSQLite3DbHandler::SetBusyTimeout(int32_t AMilliseconds) {
  if (Sqlite3Handle) sqlite3_busy_timeout(Sqlite3Handle, AMilliseconds);
}

void TSQLite3DbHandler::SetProgressHandler(int32_t nOps, TSQLite3ProgressCallback xProgress,
                                           void* pArg) {
  if (!Sqlite3Handle) return;
  // An nOps below 1 or a null xProgress turns the handler off.
  sqlite3_progress_handler(Sqlite3Handle, nOps, xProgress, pArg);
}

void TSQLite3DbHandler::SetExclusiveLockingMode() { ExecSQL("PRAGMA locking_mode=EXCLUSIVE"); }
void TSQLite3DbHandler::SetNormalLockingMode() { ExecSQL("PRAGMA locking_mode=NORMAL"); }
// A plain BEGIN is deferred: locks are taken by the first read or write, so a busy database shows
// up there and not here.
void TSQLite3DbHandler::BeginTran() { ExecSQL("BEGIN TRANSACTION"); }
void TSQLite3DbHandler::Rollback() { ExecSQL("ROLLBACK TRANSACTION"); }
void TSQLite3DbHandler::Commit() { ExecSQL("COMMIT TRANSACTION"); }
