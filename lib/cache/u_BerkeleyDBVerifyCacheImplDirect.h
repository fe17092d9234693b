// TBerkeleyDBVerifyCacheImplDirect, the verify store: per-tile-file verification records
// in one SQLite database (tables CachePath and FileInfo). It raises on every failure and
// remembers the last cache root it looked up. Single-threaded; several processes may share
// the database file, governed by SQLite's locking and a three-retry busy handler.
//
// Schema (made on every open when missing):
//   CachePath(ID INTEGER PRIMARY KEY AUTOINCREMENT, Path TEXT COLLATE SYSTEMNOCASE)
//     one row per cache root, lower-cased with its trailing separator; SYSTEMNOCASE is
//     the logical comparison, so cache01 and cache1 are one root.
//   FileInfo(ID, Path = CachePath.ID, FileType, Zoom, X, Y, Size, CreationTime,
//            LastWriteTime, VerifyStatus, VerifyResult, VerifyTime), all INTEGER; the
//     times are file times (100 ns since 1601-01-01 UTC); (Path,FileType,Zoom,X,Y) unique;
//     VerifyResult's kinds of values are those of u_VerifyResult.h.
// Session statements come from "db_verify.sql" in the current folder, one PRAGMA per line,
// when that file exists (a readable regular file of at most 64 KiB, or the open fails);
// else the built-in pragmas (UTF-8, cache size, WAL, full sync). A locked database is
// retried for some seconds.
// A store opened for reading where it cannot write opens the database read-only and
// leaves no file beside it.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "SQLite3Handler.h"
#include "i_BerkeleyDBVerifyCache.h"
#include "i_StringListStatic.h"
#include "u_BerkeleyDBTools.h"
#include "u_FileInfoGroups.h"

class TBerkeleyDBVerifyCacheImplDirect final : public IBerkeleyDBVerifyCache {
 public:
  // Opens the database AFileName, resolved against the current folder, as AMode says.
  // Raises on a failed open. REQUIRES: AFileName not empty.
  explicit TBerkeleyDBVerifyCacheImplDirect(const std::string& AFileName,
                                            TVerifyCacheOpenMode AMode = omWrite);
  ~TBerkeleyDBVerifyCacheImplDirect() override;
  TBerkeleyDBVerifyCacheImplDirect(const TBerkeleyDBVerifyCacheImplDirect&) = delete;
  TBerkeleyDBVerifyCacheImplDirect& operator=(const TBerkeleyDBVerifyCacheImplDirect&) = delete;

  int64_t Add(const std::string& AFileName, TBerkeleyDBVerifyStatus AVerifyStatus,
              int32_t AVerifyResult) override;
  bool Delete(int64_t AID) override;
  bool Read(const std::string& AFileName, bool& AIsChanged,
            TBerkeleyDBFileInfoRec& AFileInfo) override;
  bool ReadWithStatus(const std::string& AFileName, const TFileStatus* AStatus, bool& AIsChanged,
                      TBerkeleyDBFileOutcomeRec& AOutcome) override;
  bool Update(int64_t AID, TBerkeleyDBVerifyStatus AVerifyStatus, int32_t AVerifyResult) override;
  bool UpdateFull(int64_t AID, const std::string& AFileName, TBerkeleyDBVerifyStatus AVerifyStatus,
                  int32_t AVerifyResult) override;
  bool IsAvailable() override;
  std::string LastError() override { return std::string(); }

  // Add and UpdateFull with the state the caller saw: the file is not looked at.
  int64_t Add(const std::string& AFileName, const TBerkeleyDBFileState& AState,
              TBerkeleyDBVerifyStatus AVerifyStatus, int32_t AVerifyResult);
  bool UpdateFull(int64_t AID, const TBerkeleyDBFileState& AState,
                  TBerkeleyDBVerifyStatus AVerifyStatus, int32_t AVerifyResult);
  // A write transaction: BeginTransaction takes the write lock at once (waiting as the
  // busy handler says); Rollback also forgets the remembered cache root, whose row may
  // have gone with it.
  void BeginTransaction();
  void Commit();
  void Rollback();
  // Returns the stored text of the cache-root row that the tile file AFileName's records
  // belong to, "" when there is none. It differs from the file's own root when the
  // collation made two roots one (cache01/ and cache1/).
  std::string StoredCachePath(const std::string& AFileName);

 private:
  // The statements of the operations, kept prepared for the life of the connection.
  enum TStatement {
    stRootLookup,
    stRootInsert,
    stAdd,
    stRead,
    stUpdate,
    stUpdateFull,
    stDelete,
    stRootText,
    stCount
  };

  void OpenDatabase(const std::string& AFileName, TVerifyCacheOpenMode AMode);
  // A scan's lookups of one folder share one read transaction: it sees every outcome
  // committed before it reached the folder, and a reader never holds up a writer in
  // write-ahead-log mode. Begins a new one when AFileName is in another folder, and
  // forgets the groups read when another connection has committed since.
  // Finds the stored row of a tile file; false for a name outside the layout or no row.
  bool ReadStored(const std::string& AFileName, TStoredFileInfo& AStored);
  void JoinFolderRead(const std::string& AFileName);
  void EndFolderRead();
  // Returns AStmt, prepared from AText on first use and kept.
  TSQLite3StmtData* Kept(TSQLite3StmtData& AStmt, const char* AText);
  void RunKept(TSQLite3StmtData& AStmt, const char* AText);
  // Runs a session or schema statement. A locked database that SQLite's busy handler does
  // not wait for (a change of journal mode while another connection opens a new file) is
  // tried again until the busy deadline.
  void ExecOpenStatement(const std::string& AStatement);
  // Returns whether the database holds the schema's tables.
  bool HasTables();
  // Returns the statement, preparing it on first use; raises when it does not prepare.
  TSQLite3StmtData* Statement(TStatement AStatement);
  // Binds AValues to parameters 1.. of the statement.
  TSQLite3StmtData* Bind(TStatement AStatement, std::initializer_list<int64_t> AValues);
  // Runs a statement that changes rows; returns the count of changed rows.
  int32_t Change(TSQLite3StmtData* AStmt);
  // Returns the id of the file's cache root, inserting it when missing; raises when none.
  int64_t RootIdForAdd(const TBerkeleyDBFileNameParser& AParser);
  int64_t Insert(const TBerkeleyDBFileNameParser& AParser, int64_t APathId,
                 const TBerkeleyDBFileState& AState, TBerkeleyDBVerifyStatus AVerifyStatus,
                 int32_t AVerifyResult);
  // Returns the id of the cache root, 0 when it has no row (and AAllowInsert is false).
  int64_t GetCachePathID(const std::string& ACachePath, bool AAllowInsert);
  // Frees every prepared statement, the kept ones of the folder reads too.
  void CloseStatements();

  std::string FLastCachePath;
  int64_t FLastCachePathID = 0;
  TVerifyCacheOpenMode FMode = omWrite;
  bool FHasTables = true;   // false while a database opened omReadExisting has no tables
  std::string FReadFolder;  // with its "/"; "" when no folder's read transaction is open
  TSQLite3StmtData FBeginRead, FEndRead, FGroupRead, FDataVersionRead;
  int64_t FDataVersion = -1;          // the database's version when the groups were last checked
  TFileInfoGroups FGroups;            // a scan's memory of whole groups of records
  TBerkeleyDBFileNameParser FParser;  // the lookups' parser, reused for its memory
  TSQLite3DbHandler FSQLite3DbHandler;
  IStringListStaticPtr FSQLMakeSession;
  IStringListStaticPtr FSQLForNewTable;
  std::array<TSQLite3StmtData, stCount> FStatements{};
};
