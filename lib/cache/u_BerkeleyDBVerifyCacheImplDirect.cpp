#include "u_BerkeleyDBVerifyCacheImplDirect.h"

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "u_BerkeleyDBTools.h"
#include "u_DateTime.h"
#include "u_Exceptions.h"
#include "u_FileSystem.h"
#include "u_StrUtils.h"
#include "u_StringListStatic.h"
#include "u_TextEncoding.h"
#include "u_Tools.h"

namespace {

constexpr const char* kUnit = "u_BerkeleyDBVerifyCacheImplDirect";
// The line its empty-name failure names, a fixed part of the message.
constexpr int kEmptyFileNameLine = 104;
constexpr const char* kSessionFileName = "db_verify.sql";
constexpr size_t kMaxSessionFileSize = 64 * 1024;
constexpr int32_t kBusyTimeoutMs = 5000;  // how long a locked database is retried
// The store serves one thread at a time, so the connection needs no lock of SQLite's
// around every call.
constexpr int32_t kOpenUnlocked = SQLITE_OPEN_NOMUTEX;

const std::vector<std::string> kBuiltInSession = {
    "PRAGMA encoding=\"UTF-8\"",
    "PRAGMA cache_size=2000",
    "PRAGMA main.journal_mode=WAL",
    "PRAGMA synchronous=FULL",
};

const std::vector<std::string> kSchema = {
    "CREATE TABLE IF NOT EXISTS CachePath (ID   INTEGER PRIMARY KEY AUTOINCREMENT,Path TEXT "
    "COLLATE "
    "SYSTEMNOCASE);",
    "CREATE TABLE IF NOT EXISTS FileInfo (ID            INTEGER PRIMARY KEY AUTOINCREMENT,Path     "
    "   "
    "  INTEGER,FileType      INTEGER,Zoom          INTEGER,X             INTEGER,Y             "
    "INTEGER,Size          INTEGER,CreationTime  INTEGER,LastWriteTime INTEGER,VerifyStatus  "
    "INTEGER,VerifyResult  INTEGER,VerifyTime    INTEGER);",
    "CREATE INDEX IF NOT EXISTS IndexFileInfoPath ON FileInfo(Path);",
    "CREATE UNIQUE INDEX IF NOT EXISTS IndexFileInfoPathFileTypeZoomXY ON "
    "FileInfo(Path,FileType,Zoom,X,Y);",
};

// Counts the two tables of the schema.
constexpr const char* kTablesCountText =
    "SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name IN ('CachePath','FileInfo');";

// The statement texts, in the order of TStatement; every value is a bound parameter.
constexpr const char* kStatementTexts[] = {
    "SELECT ID FROM CachePath WHERE Path=? LIMIT 1;",
    "INSERT INTO CachePath (Path) VALUES (?);",
    "INSERT INTO FileInfo (Path,FileType,Zoom,X,Y,Size,CreationTime,LastWriteTime,VerifyStatus,"
    "VerifyResult,VerifyTime) VALUES (?,?,?,?,?,?,?,?,?,?,?);",
    "SELECT ID,Size,CreationTime,LastWriteTime,VerifyStatus,VerifyResult,VerifyTime FROM FileInfo "
    "WHERE Path=? AND FileType=? AND Zoom=? AND X=? AND Y=? LIMIT 1;",
    "UPDATE FileInfo SET VerifyStatus=?,VerifyResult=?,VerifyTime=? WHERE ID=?",
    "UPDATE FileInfo SET Size=?,CreationTime=?,LastWriteTime=?,VerifyStatus=?,VerifyResult=?,"
    "VerifyTime=? WHERE ID=?;",
    "DELETE FROM FileInfo WHERE ID=?",
    "SELECT Path FROM CachePath WHERE Path=? LIMIT 1;",
};

// A row callback that keeps the first row's column 0 in *ACallbackPtr (an int64_t).
void TakeFirstId(TSQLite3DbHandler*, void* ACallbackPtr, TSQLite3StmtData* AStmtData) {
  *static_cast<int64_t*>(ACallbackPtr) = AStmtData->ColumnInt64(0);
  AStmtData->Cancelled = true;
}

// Reads the seven stored columns from column AFirst on.
TStoredFileInfo StoredColumns(const TSQLite3StmtData& AStmtData, int32_t AFirst) {
  TStoredFileInfo info;
  info.ID = AStmtData.ColumnInt64(AFirst);
  info.Size = AStmtData.ColumnInt64(AFirst + 1);
  info.CreationTime = AStmtData.ColumnInt64(AFirst + 2);
  info.LastWriteTime = AStmtData.ColumnInt64(AFirst + 3);
  info.VerifyStatus = AStmtData.ColumnInt64(AFirst + 4);
  info.VerifyResult = AStmtData.ColumnInt64(AFirst + 5);
  info.VerifyTime = AStmtData.ColumnInt64(AFirst + 6);
  return info;
}

// A row callback that keeps the first row's column 0 in *ACallbackPtr (a std::string).
void TakeFirstText(TSQLite3DbHandler*, void* ACallbackPtr, TSQLite3StmtData* AStmtData) {
  *static_cast<std::string*>(ACallbackPtr) = AStmtData->ColumnAsString(0);
  AStmtData->Cancelled = true;
}

// A row callback that keeps the first row of the read statement in *ACallbackPtr.
void TakeFileInfo(TSQLite3DbHandler*, void* ACallbackPtr, TSQLite3StmtData* AStmtData) {
  *static_cast<TStoredFileInfo*>(ACallbackPtr) = StoredColumns(*AStmtData, 0);
  AStmtData->Cancelled = true;
}

// A row callback that adds a row of the group read to the rows in *ACallbackPtr.
void AddGroupRow(TSQLite3DbHandler*, void* ACallbackPtr, TSQLite3StmtData* AStmtData) {
  static_cast<std::vector<TGroupedFileInfo>*>(ACallbackPtr)
      ->push_back(
          {AStmtData->ColumnInt64(0), AStmtData->ColumnInt64(1), StoredColumns(*AStmtData, 2)});
}

TBerkeleyDBVerifyStatus StoredStatus(const TStoredFileInfo& AStored) {
  return static_cast<TBerkeleyDBVerifyStatus>(static_cast<uint8_t>(AStored.VerifyStatus));
}

int32_t StoredResult(const TStoredFileInfo& AStored) {
  return static_cast<int32_t>(static_cast<uint32_t>(AStored.VerifyResult));
}

// Whether the file (its status; nullptr: gone) differs from what was recorded: the same
// file times, compared without conversion.
bool IsChanged(const TFileStatus* AStatus, const TStoredFileInfo& AStored) {
  return !AStatus || AStatus->Size != AStored.Size ||
         AStatus->CreationTime != AStored.CreationTime ||
         AStatus->LastWriteTime != AStored.LastWriteTime;
}

// The statements of a scan's reads.
constexpr const char* kGroupReadText =
    "SELECT X,Y,ID,Size,CreationTime,LastWriteTime,VerifyStatus,VerifyResult,VerifyTime FROM "
    "FileInfo WHERE Path=? AND FileType=? AND Zoom=? ORDER BY X,Y;";
constexpr const char* kDataVersionText = "PRAGMA data_version;";

TBerkeleyDBFileNameParser ParseFileName(const std::string& AFileName) {
  TBerkeleyDBFileNameParser parser;
  if (!parser.DoParse(AFileName)) throw Exception("Error parsing file name: " + AFileName);
  return parser;
}

// The file's size and times, raising when the file cannot be found.
TBerkeleyDBFileState FileFacts(const std::string& AFileName) {
  TBerkeleyDBFileState facts;
  if (!GetFileInfo(AFileName, facts.Size, facts.CreationTime, facts.LastWriteTime))
    throw Exception("Error GetFileInfo: " + AFileName);
  return facts;
}

// Returns whether the line is one PRAGMA statement: nothing but blanks and semicolons may
// follow its first semicolon.
bool IsSinglePragma(std::string_view ALine) {
  const std::string_view text = TrimView(ALine);
  constexpr std::string_view kPragma = "PRAGMA";
  if (text.size() <= kPragma.size() || !SameText(text.substr(0, kPragma.size()), kPragma))
    return false;
  const char next = text[kPragma.size()];
  if (next != ' ' && next != '\t') return false;
  const size_t semicolon = text.find(';');
  return semicolon == std::string_view::npos ||
         text.find_first_not_of(" \t;", semicolon) == std::string_view::npos;
}

// Returns whether a session that only reads leaves the statement out: one that sets the
// journal mode rewrites the file, one that sets query_only could let statements write.
bool IsLeftOutWhenReading(const std::string& APragma) {
  const std::string text = LowerCaseAscii(APragma);
  return text.find("journal_mode") != std::string::npos ||
         text.find("query_only") != std::string::npos;
}

// Returns the session statements: the lines of "db_verify.sql" when it exists, else the
// built-in pragmas. Anything but a readable small regular file of PRAGMA lines fails the
// open: a file that is there but cannot be read says why, rather than leaving the
// database without the session it asks for.
IStringListStaticPtr LoadSession() {
  std::string bytes;
  switch (ReadRegularFile(kSessionFileName, kMaxSessionFileSize, bytes)) {
    case TRegularFileRead::Missing:
      return TStringListStatic::CreateByStrings(kBuiltInSession);
    case TRegularFileRead::NotRegular:
      throw Exception(std::string(kSessionFileName) + " is not a regular file");
    case TRegularFileRead::TooLarge:
      throw Exception(std::string(kSessionFileName) + " is larger than " +
                      std::to_string(kMaxSessionFileSize) + " bytes");
    case TRegularFileRead::Unreadable:
      throw Exception(std::string(kSessionFileName) + " cannot be read: " + std::strerror(errno));
    case TRegularFileRead::Read:
      break;
  }
  TTextEncoding found;
  IStringListStaticPtr session = TStringListStatic::CreateByPlainText(DecodeText(bytes, found));
  for (int32_t i = 0; i < session->GetCount(); ++i) {
    if (!IsSinglePragma(session->GetItem(i))) {
      throw Exception(std::string(kSessionFileName) + ", line " + std::to_string(i + 1) +
                      ": only PRAGMA statements are allowed: " + session->GetItem(i));
    }
  }
  return session;
}

// Returns the folder that holds AFileName.
std::string FolderOf(const std::string& AFileName) {
  const size_t slash = AFileName.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : AFileName.substr(0, slash);
}

// Returns whether the database file's header selects the write-ahead log.
bool IsWalDatabase(const std::string& AFileName) {
  std::string header;
  return ReadRegularFile(AFileName, 20, header, true) == TRegularFileRead::Read &&
         header.size() == 20 && header[18] == 2 && header[19] == 2;
}

// Returns the URI that opens AFileName read-only. A write-ahead-log database whose log is
// not there is read as immutable: opening the log would create files beside it.
std::string ReadOnlyUri(const std::string& AFileName) {
  std::string uri = AFileName.rfind('/', 0) == 0 ? "file://" : "file:";
  for (const char c : AFileName) {
    if (c == '%' || c == '?' || c == '#') {
      static constexpr char kHex[] = "0123456789ABCDEF";
      uri += '%';
      uri += kHex[static_cast<unsigned char>(c) >> 4];
      uri += kHex[c & 0xF];
    } else {
      uri += c;
    }
  }
  uri += "?mode=ro";
  if (!FileExists(AFileName + "-wal") && IsWalDatabase(AFileName)) uri += "&immutable=1";
  return uri;
}

}  // namespace

TBerkeleyDBVerifyCacheImplDirect::TBerkeleyDBVerifyCacheImplDirect(const std::string& AFileName,
                                                                   TVerifyCacheOpenMode AMode)
    : FMode(AMode) {
  Assert(!AFileName.empty(), kUnit, kEmptyFileNameLine);
  if (!FSQLite3DbHandler.Init()) return;
  try {
    OpenDatabase(AFileName, AMode);
  } catch (...) {
    FSQLite3DbHandler.Close();
    throw;
  }
}

TBerkeleyDBVerifyCacheImplDirect::~TBerkeleyDBVerifyCacheImplDirect() {
  try {
    EndFolderRead();
  } catch (...) {
    // Closing the connection ends the transaction all the same.
  }
  CloseStatements();
  FSQLite3DbHandler.Close();
}

void TBerkeleyDBVerifyCacheImplDirect::OpenDatabase(const std::string& AFileName,
                                                    TVerifyCacheOpenMode AMode) {
  const bool exists = FileExists(AFileName);
  const bool mustExist = AMode == omReadExisting || AMode == omWriteExisting;
  if (!exists && mustExist) throw Exception("Database not found: " + AFileName);
  const bool writable = AMode == omWrite || AMode == omWriteExisting || !exists ||
                        (CanWrite(AFileName) && CanWrite(FolderOf(AFileName)));
  if (writable) {
    const int32_t create = mustExist ? 0 : SQLITE_OPEN_CREATE;
    FSQLite3DbHandler.Open(AFileName, SQLITE_OPEN_READWRITE | create | kOpenUnlocked, true);
  } else {
    FSQLite3DbHandler.Open(ReadOnlyUri(AFileName),
                           SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | kOpenUnlocked, true);
  }
  FSQLite3DbHandler.SetBusyTimeout(kBusyTimeoutMs);
  // omReadExisting changes no byte of the file: the connection only reads, the tables are
  // looked for instead of made (until they are there, the database has no records), the
  // file keeps its journal mode, and a write-ahead log is left as it is on close.
  const bool readsOnly = AMode == omReadExisting;
  if (readsOnly) {
    sqlite3_db_config(FSQLite3DbHandler.Sqlite3Handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1,
                      nullptr);
    ExecOpenStatement("PRAGMA query_only=1");
    FHasTables = HasTables();
  }
  FSQLMakeSession = LoadSession();
  FSQLForNewTable = TStringListStatic::CreateByStrings(kSchema);
  for (int32_t i = 0; i < FSQLMakeSession->GetCount(); ++i) {
    const std::string& pragma = FSQLMakeSession->GetItem(i);
    if (!readsOnly || !IsLeftOutWhenReading(pragma)) ExecOpenStatement(pragma);
  }
  // On a read-only database the schema statements only find the tables there.
  for (int32_t i = 0; !readsOnly && i < FSQLForNewTable->GetCount(); ++i) {
    ExecOpenStatement(FSQLForNewTable->GetItem(i));
  }
}

bool TBerkeleyDBVerifyCacheImplDirect::HasTables() {
  int64_t count = 0;
  FSQLite3DbHandler.OpenSQL(kTablesCountText, TakeFirstId, &count, true);
  return count == 2;
}

void TBerkeleyDBVerifyCacheImplDirect::ExecOpenStatement(const std::string& AStatement) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
  for (;;) {
    try {
      FSQLite3DbHandler.ExecSQL(AStatement);
      return;
    } catch (const ESQLite3ErrorWithCode&) {
      if (sqlite3_errcode(FSQLite3DbHandler.Sqlite3Handle) != SQLITE_BUSY ||
          std::chrono::steady_clock::now() >= deadline) {
        throw;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void TBerkeleyDBVerifyCacheImplDirect::CloseStatements() {
  std::vector<TSQLite3StmtData*> statements = {&FBeginRead, &FEndRead, &FGroupRead,
                                               &FDataVersionRead};
  for (auto& stmt : FStatements) statements.push_back(&stmt);
  for (TSQLite3StmtData* stmt : statements) {
    // False repeats a failed step, which the step's own call raised; the statement is
    // freed either way.
    if (stmt->Stmt) static_cast<void>(FSQLite3DbHandler.ClosePrepared(stmt));
  }
}

TSQLite3StmtData* TBerkeleyDBVerifyCacheImplDirect::Statement(TStatement AStatement) {
  TSQLite3StmtData* stmt = &FStatements[AStatement];
  if (!stmt->Stmt) {
    FSQLite3DbHandler.CheckError(
        !FSQLite3DbHandler.PrepareStatement(stmt, kStatementTexts[AStatement]));
  }
  return stmt;
}

TSQLite3StmtData* TBerkeleyDBVerifyCacheImplDirect::Bind(TStatement AStatement,
                                                         std::initializer_list<int64_t> AValues) {
  TSQLite3StmtData* stmt = Statement(AStatement);
  int32_t index = 1;
  for (const int64_t value : AValues) FSQLite3DbHandler.BindInt64(stmt, index++, value);
  return stmt;
}

void TBerkeleyDBVerifyCacheImplDirect::JoinFolderRead(const std::string& AFileName) {
  const size_t slash = AFileName.rfind('/') + 1;
  if (!FReadFolder.empty() && FReadFolder.size() == slash &&
      AFileName.compare(0, slash, FReadFolder) == 0) {
    return;
  }
  EndFolderRead();
  RunKept(FBeginRead, "BEGIN");
  FReadFolder = AFileName.substr(0, slash);
  int64_t version = 0;
  FSQLite3DbHandler.ExecPrepared(Kept(FDataVersionRead, kDataVersionText), TakeFirstId, &version,
                                 nullptr);
  if (version != FDataVersion) {  // another connection committed meanwhile
    FGroups.Clear();
    if (!FHasTables) FHasTables = HasTables();
    if (FLastCachePathID == 0) FLastCachePath.clear();  // a root without a row may have one now
  }
  FDataVersion = version;
}

void TBerkeleyDBVerifyCacheImplDirect::EndFolderRead() {
  if (FReadFolder.empty()) return;
  FReadFolder.clear();
  RunKept(FEndRead, "COMMIT");
}

TSQLite3StmtData* TBerkeleyDBVerifyCacheImplDirect::Kept(TSQLite3StmtData& AStmt,
                                                         const char* AText) {
  if (!AStmt.Stmt) FSQLite3DbHandler.CheckError(!FSQLite3DbHandler.PrepareStatement(&AStmt, AText));
  return &AStmt;
}

void TBerkeleyDBVerifyCacheImplDirect::RunKept(TSQLite3StmtData& AStmt, const char* AText) {
  FSQLite3DbHandler.ExecPrepared(Kept(AStmt, AText), nullptr, nullptr, nullptr);
}

int32_t TBerkeleyDBVerifyCacheImplDirect::Change(TSQLite3StmtData* AStmt) {
  EndFolderRead();  // a write never joins a scan's read transaction
  FGroups.Clear();
  int32_t rows = 0;
  FSQLite3DbHandler.ExecPrepared(AStmt, nullptr, nullptr, &rows);
  return rows;
}

int64_t TBerkeleyDBVerifyCacheImplDirect::GetCachePathID(const std::string& ACachePath,
                                                         bool AAllowInsert) {
  if (ACachePath == FLastCachePath && (FLastCachePathID != 0 || !AAllowInsert))
    return FLastCachePathID;
  int64_t id = 0;
  TSQLite3StmtData* lookup = Statement(stRootLookup);
  FSQLite3DbHandler.BindText(lookup, 1, ACachePath);
  FSQLite3DbHandler.ExecPrepared(lookup, TakeFirstId, &id, nullptr);
  if (id == 0 && AAllowInsert) {
    TSQLite3StmtData* insert = Statement(stRootInsert);
    FSQLite3DbHandler.BindText(insert, 1, ACachePath);
    if (Change(insert) > 0) id = FSQLite3DbHandler.LastInsertedRowId();
  }
  FLastCachePath = ACachePath;
  FLastCachePathID = id;
  return id;
}

int64_t TBerkeleyDBVerifyCacheImplDirect::RootIdForAdd(const TBerkeleyDBFileNameParser& AParser) {
  const int64_t pathId = GetCachePathID(AParser.FCachePath, true);
  if (pathId <= 0) throw Exception("Error retrieving cache path ID: " + AParser.FCachePath);
  return pathId;
}

int64_t TBerkeleyDBVerifyCacheImplDirect::Insert(const TBerkeleyDBFileNameParser& AParser,
                                                 int64_t APathId,
                                                 const TBerkeleyDBFileState& AState,
                                                 TBerkeleyDBVerifyStatus AVerifyStatus,
                                                 int32_t AVerifyResult) {
  TSQLite3StmtData* stmt =
      Bind(stAdd, {APathId, AParser.FFileType, AParser.FZoom, AParser.FFileX, AParser.FFileY,
                   AState.Size, AState.CreationTime, AState.LastWriteTime, AVerifyStatus,
                   AVerifyResult, NowAsFileTime()});
  return Change(stmt) > 0 ? FSQLite3DbHandler.LastInsertedRowId() : 0;
}

int64_t TBerkeleyDBVerifyCacheImplDirect::Add(const std::string& AFileName,
                                              TBerkeleyDBVerifyStatus AVerifyStatus,
                                              int32_t AVerifyResult) {
  const TBerkeleyDBFileNameParser parser = ParseFileName(AFileName);
  const int64_t pathId = RootIdForAdd(parser);
  return Insert(parser, pathId, FileFacts(AFileName), AVerifyStatus, AVerifyResult);
}

int64_t TBerkeleyDBVerifyCacheImplDirect::Add(const std::string& AFileName,
                                              const TBerkeleyDBFileState& AState,
                                              TBerkeleyDBVerifyStatus AVerifyStatus,
                                              int32_t AVerifyResult) {
  const TBerkeleyDBFileNameParser parser = ParseFileName(AFileName);
  return Insert(parser, RootIdForAdd(parser), AState, AVerifyStatus, AVerifyResult);
}

bool TBerkeleyDBVerifyCacheImplDirect::Read(const std::string& AFileName, bool& AIsChanged,
                                            TBerkeleyDBFileInfoRec& AFileInfo) {
  ParseFileName(AFileName);  // a name outside the layout raises here
  TFileStatus status;
  const bool exists = QueryFile(AFileName, status);
  TStoredFileInfo stored;
  if (!ReadStored(AFileName, stored)) return false;
  TBerkeleyDBFileInfoRec info;
  info.ID = stored.ID;
  info.Size = stored.Size;
  info.CreationTime = FileTimeToLocalDateTime(stored.CreationTime);
  info.LastWriteTime = FileTimeToLocalDateTime(stored.LastWriteTime);
  info.VerifyStatus = StoredStatus(stored);
  info.VerifyResult = StoredResult(stored);
  info.VerifyTime = FileTimeToLocalDateTime(stored.VerifyTime);
  AIsChanged = IsChanged(exists ? &status : nullptr, stored);
  AFileInfo = info;
  return true;
}

bool TBerkeleyDBVerifyCacheImplDirect::ReadWithStatus(const std::string& AFileName,
                                                      const TFileStatus* AStatus, bool& AIsChanged,
                                                      TBerkeleyDBFileOutcomeRec& AOutcome) {
  TStoredFileInfo stored;
  if (!ReadStored(AFileName, stored)) return false;
  // A time that Read could not show fails here too; the usual ones need no conversion.
  for (const int64_t time : {stored.CreationTime, stored.LastWriteTime, stored.VerifyTime}) {
    if (!FileTimeConvertsInAnyZone(time)) FileTimeToLocalDateTime(time);
  }
  AOutcome = {stored.ID, StoredStatus(stored), StoredResult(stored), stored.VerifyTime};
  AIsChanged = IsChanged(AStatus, stored);
  return true;
}

bool TBerkeleyDBVerifyCacheImplDirect::ReadStored(const std::string& AFileName,
                                                  TStoredFileInfo& AStored) {
  TBerkeleyDBFileNameParser& parser = FParser;
  if (!parser.DoParse(AFileName)) return false;
  const bool scan = (FMode == omRead || FMode == omReadExisting) && IsAvailable();
  if (scan) JoinFolderRead(AFileName);
  if (!FHasTables) {
    EndFolderRead();  // holds no lock that would keep the tables from being made
    return false;
  }
  const int64_t pathId = GetCachePathID(parser.FCachePath, false);
  if (pathId <= 0) return false;
  const auto pointRead = [&](TStoredFileInfo& AFound) {
    TSQLite3StmtData* stmt =
        Bind(stRead, {pathId, parser.FFileType, parser.FZoom, parser.FFileX, parser.FFileY});
    FSQLite3DbHandler.ExecPrepared(stmt, TakeFileInfo, &AFound, nullptr);
    return AFound.ID != 0;
  };
  const auto groupRead = [&](std::vector<TGroupedFileInfo>& ARows) {
    TSQLite3StmtData* stmt = Kept(FGroupRead, kGroupReadText);
    FSQLite3DbHandler.BindInt64(stmt, 1, pathId);
    FSQLite3DbHandler.BindInt64(stmt, 2, parser.FFileType);
    FSQLite3DbHandler.BindInt64(stmt, 3, parser.FZoom);
    FSQLite3DbHandler.ExecPrepared(stmt, AddGroupRow, &ARows, nullptr);
  };
  return scan ? FGroups.Find({pathId, parser.FFileType, parser.FZoom}, parser.FFileX, parser.FFileY,
                             AStored, pointRead, groupRead)
              : pointRead(AStored);
}

bool TBerkeleyDBVerifyCacheImplDirect::Update(int64_t AID, TBerkeleyDBVerifyStatus AVerifyStatus,
                                              int32_t AVerifyResult) {
  return Change(Bind(stUpdate, {AVerifyStatus, AVerifyResult, NowAsFileTime(), AID})) > 0;
}

bool TBerkeleyDBVerifyCacheImplDirect::UpdateFull(int64_t AID, const std::string& AFileName,
                                                  TBerkeleyDBVerifyStatus AVerifyStatus,
                                                  int32_t AVerifyResult) {
  return UpdateFull(AID, FileFacts(AFileName), AVerifyStatus, AVerifyResult);
}

bool TBerkeleyDBVerifyCacheImplDirect::UpdateFull(int64_t AID, const TBerkeleyDBFileState& AState,
                                                  TBerkeleyDBVerifyStatus AVerifyStatus,
                                                  int32_t AVerifyResult) {
  return Change(Bind(stUpdateFull, {AState.Size, AState.CreationTime, AState.LastWriteTime,
                                    AVerifyStatus, AVerifyResult, NowAsFileTime(), AID})) > 0;
}

void TBerkeleyDBVerifyCacheImplDirect::BeginTransaction() {
  FSQLite3DbHandler.ExecSQL("BEGIN IMMEDIATE TRANSACTION");
}

void TBerkeleyDBVerifyCacheImplDirect::Commit() { FSQLite3DbHandler.Commit(); }

void TBerkeleyDBVerifyCacheImplDirect::Rollback() {
  FLastCachePath.clear();
  FLastCachePathID = 0;
  FSQLite3DbHandler.Rollback();
}

std::string TBerkeleyDBVerifyCacheImplDirect::StoredCachePath(const std::string& AFileName) {
  TSQLite3StmtData* lookup = Statement(stRootText);
  FSQLite3DbHandler.BindText(lookup, 1, ParseFileName(AFileName).FCachePath);
  std::string stored;
  FSQLite3DbHandler.ExecPrepared(lookup, TakeFirstText, &stored, nullptr);
  return stored;
}

bool TBerkeleyDBVerifyCacheImplDirect::Delete(int64_t AID) {
  return Change(Bind(stDelete, {AID})) > 0;
}

bool TBerkeleyDBVerifyCacheImplDirect::IsAvailable() { return FSQLite3DbHandler.Opened(); }
