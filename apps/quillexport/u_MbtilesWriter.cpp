#include "u_MbtilesWriter.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "u_FileSystem.h"

namespace {

constexpr std::string_view kTemporaryMark = ".quillexport-incomplete-";

// Large pages keep a tile's bytes on few of them; no journal and no syncs, since a file
// that is not finished is thrown away whole, and the finished one is synced once; no
// zeroing of freed space (Debian's SQLite does it by default), which a new file need not.
constexpr const char* kSettings[] = {
    "PRAGMA page_size = 65536",        "PRAGMA journal_mode = OFF",  "PRAGMA synchronous = OFF",
    "PRAGMA locking_mode = EXCLUSIVE", "PRAGMA cache_size = -65536", "PRAGMA secure_delete = OFF",
};

// After so many bytes of tiles the file's writeback is started, without waiting for it,
// so that the disk writes while the export goes on and the last sync finds little left.
constexpr size_t kWritebackBytes = 32u << 20;

constexpr const char* kSchema[] = {
    "CREATE TABLE metadata (name TEXT, value TEXT)",
    "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, "
    "tile_data BLOB)",
    "CREATE UNIQUE INDEX tile_index ON tiles (zoom_level, tile_column, tile_row)",
};

[[noreturn]] void FailToWrite(const std::string& AOut, int AError) {
  throw EInOutError("cannot write " + AOut + ": " + std::strerror(AError));
}

// Returns the path the finished file is renamed to: the file a link leads to, else AOut.
std::string TargetOf(const std::string& AOut) {
  const std::string target = ReplacedPath(AOut);
  if (target.empty()) FailToWrite(AOut, errno);
  return target;
}

}  // namespace

TMbtilesWriter::TMbtilesWriter(const std::string& AOut, std::string AName)
    : FOut(AOut), FName(std::move(AName)) {
  const std::string target = TargetOf(AOut);
  struct stat old;
  const bool hadOld = stat(target.c_str(), &old) == 0;
  // Only a regular file is replaced whole; say so before the export, not after it.
  if (hadOld && !S_ISREG(old.st_mode))
    throw EInOutError("cannot write " + AOut + ": not a regular file");
  if (const int error = FFile.Create(target, kTemporaryMark, hadOld ? &old : nullptr))
    FailToWrite(AOut, error);
  FDb.Init();
  FDb.Open(FFile.TemporaryName(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, false);
  for (const char* setting : kSettings) FDb.ExecSQL(setting);
  FDb.BeginTran();
  for (const char* table : kSchema) FDb.ExecSQL(table);
  FDb.CheckError(
      !FDb.PrepareStatement(&FInsert,
                            "INSERT INTO tiles (zoom_level, tile_column, tile_row, tile_data) "
                            "VALUES (?, ?, ?, ?)"));
  FDb.CheckError(!FDb.PrepareStatement(&FUpdate, "UPDATE tiles SET tile_data = ? WHERE rowid = ?"));
}

TMbtilesWriter::~TMbtilesWriter() { CloseDatabase(); }

void TMbtilesWriter::CloseDatabase() {
  if (FInsert.Stmt) (void)FDb.ClosePrepared(&FInsert);
  if (FUpdate.Stmt) (void)FDb.ClosePrepared(&FUpdate);
  if (FMetadata.Stmt) (void)FDb.ClosePrepared(&FMetadata);
  FDb.Close();
}

int64_t TMbtilesWriter::Put(const TTilePosition& APosition, TTileImageType, std::string_view ABody,
                            const TChosenTile* AReplaced) {
  if (AReplaced) {
    FDb.BindBlob(&FUpdate, 1, ABody);
    FDb.BindInt64(&FUpdate, 2, AReplaced->Handle);
    FDb.ExecPrepared(&FUpdate, nullptr, nullptr, nullptr);
    return AReplaced->Handle;
  }
  const int64_t rows = int64_t{1} << APosition.Zoom;
  FDb.BindInt64(&FInsert, 1, APosition.Zoom);
  FDb.BindInt64(&FInsert, 2, APosition.Column);
  FDb.BindInt64(&FInsert, 3, rows - 1 - APosition.Row);
  FDb.BindBlob(&FInsert, 4, ABody);
  FDb.ExecPrepared(&FInsert, nullptr, nullptr, nullptr);
  FNotWrittenBack += ABody.size();
  if (FNotWrittenBack >= kWritebackBytes) StartWriteback();
  return FDb.LastInsertedRowId();
}

void TMbtilesWriter::StartWriteback() {
  // A failure shows in the sync of Finish.
  (void)sync_file_range(FFile.Fd(), 0, 0, SYNC_FILE_RANGE_WRITE);
  FNotWrittenBack = 0;
}

void TMbtilesWriter::AddMetadata(const std::string& AName, const std::string& AValue) {
  FDb.BindText(&FMetadata, 1, AName);
  FDb.BindText(&FMetadata, 2, AValue);
  FDb.ExecPrepared(&FMetadata, nullptr, nullptr, nullptr);
}

void TMbtilesWriter::Finish(const TExportTally& ATally) {
  const std::optional<TZoomRange> zooms = ATally.Zooms();
  FDb.CheckError(
      !FDb.PrepareStatement(&FMetadata, "INSERT INTO metadata (name, value) VALUES (?, ?)"));
  AddMetadata("name", FName);
  AddMetadata("format", MbtilesFormat(ATally.Majority()));
  if (zooms) {
    AddMetadata("minzoom", std::to_string(zooms->Min));
    AddMetadata("maxzoom", std::to_string(zooms->Max));
    AddMetadata("bounds", ATally.Bounds());
  }
  AddMetadata("type", "baselayer");
  FDb.Commit();
  CloseDatabase();
  if (const int error = FFile.Commit()) FailToWrite(FOut, error);
}
