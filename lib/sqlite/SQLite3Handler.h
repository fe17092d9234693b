// A thin layer over the SQLite 3 C interface: one connection record with statement
// runners, a cursor record for row callbacks, errors as exceptions carrying SQLite's
// message and code, a retrying busy handler and a logical text collation registered on
// demand for any collation name a database asks for. Nothing here knows any schema.
// A connection and its statements serve one thread at a time; the layer holds no locks
// beyond the once-per-process library start.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "u_Exceptions.h"

struct sqlite3;
struct sqlite3_stmt;

QUILL_DECLARE_EXCEPTION(ESQLite3Exception, Exception);
// An error with no connection (or no library) to ask for details: "SQLite3 error".
QUILL_DECLARE_EXCEPTION(ESQLite3SimpleError, ESQLite3Exception);
// An error on an open connection: "<message> ( error code: <code>)".
QUILL_DECLARE_EXCEPTION(ESQLite3ErrorWithCode, ESQLite3Exception);

struct TSQLite3DbHandler;

// One prepared statement as row callbacks see it. iCol is a zero-based column index; the
// column readers read the current row with SQLite's own conversions.
struct TSQLite3StmtData {
  sqlite3_stmt* Stmt = nullptr;
  bool Cancelled = false;  // set by a row callback to stop after the current row

  void Init();
  bool IsNull(int32_t iCol) const;
  int32_t ColumnInt(int32_t iCol) const;
  int64_t ColumnInt64(int32_t iCol) const;
  double ColumnDouble(int32_t iCol) const;
  // Returns AValueIfNull for a NULL column, else ColumnInt.
  int32_t ColumnIntDef(int32_t iCol, int32_t AValueIfNull) const;
  // Returns the column's UTF-8 text, "" when SQLite gives none.
  std::string ColumnAsString(int32_t iCol) const;
  // Returns the text in the system's narrow code page, which is UTF-8 here.
  std::string ColumnAsAnsiString(int32_t iCol) const;
  std::u16string ColumnAsWideString(int32_t iCol) const;
  int32_t ColumnBlobSize(int32_t iCol) const;
  // Returns the blob bytes, owned by SQLite until the next step or finalize.
  const void* ColumnBlobData(int32_t iCol) const;
  int32_t ColumnCount() const;
  const char* ColumnName(int32_t iCol) const;
  int32_t ColumnType(int32_t iCol) const;
  // Returns the declared type, nullptr for an expression.
  const char* ColumnDeclType(int32_t iCol) const;
};

// Called once per result row; stops the row loop by setting AStmtData->Cancelled.
using TSQLiteOpenStatementProc = std::function<void(TSQLite3DbHandler* AHandler, void* ACallbackPtr,
                                                    TSQLite3StmtData* AStmtData)>;
// Handed to SQLite's progress handler unchanged; non-zero interrupts the running statement.
using TSQLite3ProgressCallback = int (*)(void* pProgressArg);

// One connection. A plain record: copying copies the handle without handing it over, and
// the owner calls Close. ASQLText is UTF-8 statement text; only its first statement runs.
struct TSQLite3DbHandler {
  sqlite3* Sqlite3Handle = nullptr;

  // Clears the handle (without closing) and starts the library once per process. Returns
  // whether the library is ready; the first failure raises ESQLite3SimpleError "Can't load
  // library: <file>.", later calls then return false.
  bool Init();
  // Returns "<version> at <path of the module holding SQLite>", or "not loaded!".
  std::string LibVersionInfo() const;
  // Closes, then opens ADbFileName with AOpenFlags. Raises on failure and stays closed.
  // ASupportLogicalCollation: every unknown collation name resolves to CompareLogical.
  void Open(const std::string& ADbFileName, int32_t AOpenFlags, bool ASupportLogicalCollation);
  // As Open, through the UTF-16 open call with the default flags (read-write, create).
  void OpenW(const std::u16string& ADbFileName, bool ASupportLogicalCollation);
  void Close();
  bool Opened() const;
  bool Closed() const;

  // Runs a statement to its end, stepping over rows; ARowsAffectedPtr gets the changed rows.
  void ExecSQL(std::string_view ASQLText, int32_t* ARowsAffectedPtr = nullptr);
  // Runs a statement with one blob parameter (not copied) and steps it once.
  void ExecSQLWithBLOB(std::string_view ASQLText, const void* ABufferPtr, int32_t ABufferLen,
                       int32_t* ARowsAffectedPtr = nullptr);
  // As ExecSQL; with AWithTEXTW binds AWideTextLength UTF-16 units (not copied) to parameter 1.
  void ExecSQLWithTEXTW(std::string_view ASQLText, bool AWithTEXTW, const char16_t* AWideTextBuffer,
                        int32_t AWideTextLength, int32_t* ARowsAffectedPtr = nullptr);
  // Runs a query, calling ACallbackProc per row. Returns SQLITE_DONE after a full run,
  // SQLITE_ROW when the callback cancelled, or the prepare result when ARaiseOnOpenError is
  // false and the text does not prepare.
  int32_t OpenSQL(std::string_view ASQLText, const TSQLiteOpenStatementProc& ACallbackProc,
                  void* ACallbackPtr, bool ARaiseOnOpenError);
  // The runner behind the operations above. The rows-affected count is stored only after
  // a full run.
  int32_t OpenSQLWithTEXTW(std::string_view ASQLText, const TSQLiteOpenStatementProc& ACallbackProc,
                           void* ACallbackPtr, bool ARaiseOnOpenError, bool AWithTEXTW,
                           const char16_t* AWideTextBuffer, int32_t AWideTextLength,
                           int32_t* ARowsAffectedPtr);
  // Prepares, steps once and calls ACallbackProc once whatever the step gave. Returns the
  // step result (or the prepare result, as OpenSQL).
  int32_t DeclareSQL(std::string_view ASQLText, const TSQLiteOpenStatementProc& ACallbackProc,
                     void* ACallbackPtr, bool ARaiseOnOpenError);

  // The caller-owned statements. None of these three raises.
  // Returns whether ASQLText prepared into AStmtData->Stmt.
  [[nodiscard]] bool PrepareStatement(TSQLite3StmtData* AStmtData, std::string_view ASQLText);
  // Steps once; on a row calls ACallbackProc (REQUIRES: given) and returns true.
  [[nodiscard]] bool FetchPrepared(TSQLite3StmtData* AStmtData,
                                   const TSQLiteOpenStatementProc& ACallbackProc,
                                   void* ACallbackPtr);
  // Frees the statement; returns false when its last step failed (SQLite's finalize).
  [[nodiscard]] bool ClosePrepared(TSQLite3StmtData* AStmtData);

  // Kept statements with bound parameters (AIndex counts from 1). The binds copy the text
  // (not the blob) and raise on failure. ExecPrepared runs the statement as OpenSQLWithTEXTW does,
  // then resets it and clears its parameters for the next run, also when it raises.
  void BindInt64(TSQLite3StmtData* AStmtData, int32_t AIndex, int64_t AValue);
  void BindText(TSQLite3StmtData* AStmtData, int32_t AIndex, std::string_view AText);
  // Binds the bytes without a copy: they must stay until the statement has run.
  void BindBlob(TSQLite3StmtData* AStmtData, int32_t AIndex, std::string_view ABytes);
  int32_t ExecPrepared(TSQLite3StmtData* AStmtData, const TSQLiteOpenStatementProc& ACallbackProc,
                       void* ACallbackPtr, int32_t* ARowsAffectedPtr);

  // Returns the row id of the connection's last insert (0 when closed).
  int64_t LastInsertedRowId() const;
  // Raises when AHasError: ESQLite3ErrorWithCode with the connection's message and code,
  // or ESQLite3SimpleError "SQLite3 error" without a connection.
  void CheckError(bool AHasError) const;
  // Installs SQLiteBusyHandler with ATryCount retries.
  void SetBusyTryCount(int32_t ATryCount);
  // Installs SQLite's own busy handler instead, which retries a locked database with
  // growing sleeps until AMilliseconds have passed.
  void SetBusyTimeout(int32_t AMilliseconds);
  void SetProgressHandler(int32_t nOps, TSQLite3ProgressCallback xProgress, void* pArg);
  void SetExclusiveLockingMode();
  void SetNormalLockingMode();
  void BeginTran();
  void Rollback();
  void Commit();

 private:
  // Finishes an open with SQLite's result; on failure closes and raises.
  void AfterOpen(int AResult, bool ASupportLogicalCollation);
  // Runs ABody and finalizes AStmtData's statement on every way out; returns ABody's result.
  template <typename TBody>
  int32_t RunFinalized(TSQLite3StmtData& AStmtData, TBody ABody);
  int32_t StepRows(TSQLite3StmtData& AStmtData, const TSQLiteOpenStatementProc& ACallbackProc,
                   void* ACallbackPtr, int32_t* ARowsAffectedPtr);
  void FinalizeChecked(TSQLite3StmtData& AStmtData);
};

// The busy handler: with ATryCount in AContext, returns 1 (retry) after a 1 ms sleep while
// ACallsBefore < ATryCount, else 0 (give up with SQLITE_BUSY).
int SQLiteBusyHandler(void* AContext, int ACallsBefore);

// The logical comparison: bytes compare as unsigned, case-sensitive; runs of ASCII digits
// compare by value (a2 < a10, a01 == a1 as far as the runs go), equal zero runs by digit
// count (a0 < a00). Returns <0, 0 or >0. Digit runs of any length compare exactly.
int CompareLogical(int ALen1, const void* AText1, int ALen2, const void* AText2);
