/*
 * Checks the store of verify outcomes against a real SQLite file in the fixture's folder. Outcomes
 * go in through Add, Update and UpdateFull and come back through Read or ReadWithStatus, while Cli
 * reads or edits the same tables past the store, so both the interface and the stored rows are
 * pinned. A file is found by its root's row in CachePath plus type, zoom, X and Y in FileInfo, and
 * its recorded size and times decide whether it counts as changed. Since a store remembers roots,
 * several tests open a second one to ask the database afresh. Others cover concurrent connections,
 * the session file and the open modes.
 */
#include "u_BerkeleyDBVerifyCacheImplDirect.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "SQLite3Handler.h"
#include "Unprivileged.h"
#include "VerifyCacheFixture.h"
#include "u_DateTime.h"
#include "u_FileInfoGroups.h"
#include "u_StrUtils.h"
#include "u_Tools.h"

namespace {

namespace fs = std::filesystem;
// A TDateTime counts days, so one second is 1/86400 of a day. It is the tolerance for check times
// compared with the clock.
constexpr double kOneSecond = 1.0 / 86400;

class StoreTest : public VerifyCacheFixture {
 protected:
  // Each call makes a new connection. Written as a statement of its own, the returned store is
  // destroyed at the semicolon, so the database is opened and closed again at once.
  std::unique_ptr<TBerkeleyDBVerifyCacheImplDirect> Open() {
    return std::make_unique<TBerkeleyDBVerifyCacheImplDirect>(kDbName);
  }
  // Returns the cache root as the store keeps it: lower-cased, with its separator.
  std::string Root(const std::string& ARel) const { return LowerCase(FDir / ARel) + "/"; }

  // Parsed as root "cache/", zoom 12, X 3001 and Y 2004. The size checks below rely on the 4 bytes
  // that Tile writes by default.
  const std::string FFile = Tile("cache/z13/3/2/3001.2004.sdb");
};

// The message of the exception that AAction raises, "" when it raises none.
template <typename TAction>
std::string RaisedMessage(TAction AAction) {
  try {
    AAction();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "";
}

// The schema is compared to the letter, spaces included, because SQLite keeps the text of the
// CREATE statements and other programs open the same file.
TEST_F(StoreTest, NewDatabaseGetsBothTablesAndIndexesOnce) {
  Open();
  const std::string schema = Cli("SELECT type, name, sql FROM sqlite_master ORDER BY name;");
  EXPECT_EQ(
      schema,
      "table|CachePath|CREATE TABLE CachePath (ID   INTEGER PRIMARY KEY AUTOINCREMENT,Path TEXT "
      "COLLATE SYSTEMNOCASE)\n"
      "table|FileInfo|CREATE TABLE FileInfo (ID            INTEGER PRIMARY KEY AUTOINCREMENT,Path "
      "         INTEGER,FileType      INTEGER,Zoom          INTEGER,X             INTEGER,Y      "
      "       INTEGER,Size          INTEGER,CreationTime  INTEGER,LastWriteTime "
      "INTEGER,VerifyStatus  "
      "INTEGER,VerifyResult  INTEGER,VerifyTime    INTEGER)\n"
      "index|IndexFileInfoPath|CREATE INDEX IndexFileInfoPath ON FileInfo(Path)\n"
      "index|IndexFileInfoPathFileTypeZoomXY|CREATE UNIQUE INDEX IndexFileInfoPathFileTypeZoomXY "
      "ON "
      "FileInfo(Path,FileType,Zoom,X,Y)\n"
      "table|sqlite_sequence|CREATE TABLE sqlite_sequence(name,seq)\n");
  // The write-ahead mode is kept in the database file itself, which is why a different connection
  // sees it after the store has closed.
  EXPECT_EQ(Cli("PRAGMA journal_mode;"), "wal\n");
  // The row put in here must survive the next opening, which shows that existing tables are
  // neither made anew nor emptied.
  Open()->Add(FFile, vsOK, 0);
  Open();
  EXPECT_EQ(Cli("SELECT type, name, sql FROM sqlite_master ORDER BY name;"), schema);
  EXPECT_EQ(Cli("SELECT count(*) FROM FileInfo;"), "1\n");
}

TEST_F(StoreTest, AddThenReadTheUnchangedFile) {
  auto store = Open();
  ASSERT_TRUE(store->IsAvailable());
  const int64_t id = store->Add(FFile, vsOK, 0);
  const TDateTime added = NowLocal();
  EXPECT_GT(id, 0);

  // Starts as the opposite of the expected answer, so a Read that left it alone would fail the
  // test.
  bool changed = true;
  TBerkeleyDBFileInfoRec info;
  ASSERT_TRUE(store->Read(FFile, changed, info));
  EXPECT_FALSE(changed);
  // The file's times are fetched as raw 64-bit file times. Read hands them out as local
  // date-times, whereas the row queried below holds the raw numbers.
  int64_t size, creation, lastWrite;
  ASSERT_TRUE(GetFileInfo(FFile, size, creation, lastWrite));
  EXPECT_EQ(info.ID, id);
  EXPECT_EQ(info.Size, 4);
  EXPECT_EQ(info.CreationTime, FileTimeToLocalDateTime(creation));
  EXPECT_EQ(info.LastWriteTime, FileTimeToLocalDateTime(lastWrite));
  EXPECT_EQ(info.VerifyStatus, vsOK);
  EXPECT_EQ(info.VerifyResult, 0);
  EXPECT_NEAR(info.VerifyTime, added, kOneSecond);

  // The row as another program sees it: root id, type, zoom (folder - 1), X, Y, size, times.
  EXPECT_EQ(Cli("SELECT ID, Path FROM CachePath;"), "1|" + Root("cache") + "\n");
  EXPECT_EQ(
      Cli("SELECT ID, Path, FileType, Zoom, X, Y, Size, CreationTime, LastWriteTime, VerifyStatus, "
          "VerifyResult FROM FileInfo;"),
      std::to_string(id) + "|1|1|12|3001|2004|4|" + std::to_string(creation) + "|" +
          std::to_string(lastWrite) + "|1|0\n");
}

// Each case records a fresh file, changes it on disk and reads it back. The record must be found
// every time, even for a deleted file, and only the changed flag tells the cases apart.
TEST_F(StoreTest, ReadSeesTheFileChangedOnDisk) {
  struct TCase {
    const char* Name;
    void (*Mutate)(const std::string& AFile);
    bool Changed;
  };
  const TCase cases[] = {
      {"untouched", [](const std::string&) {}, false},
      {"touched",
       [](const std::string& f) {
         fs::last_write_time(f, fs::last_write_time(f) + std::chrono::seconds(1));
       },
       true},
      {"rewritten, same size",
       [](const std::string& f) {
         // The time is moved on by hand, so the result does not hang on how finely the file system
         // counts time. The size stays 4 and cannot give the change away.
         const auto old = fs::last_write_time(f);
         std::ofstream(f, std::ios::binary) << "TILE";
         fs::last_write_time(f, old + std::chrono::seconds(10));
       },
       true},
      {"grown, same time",
       [](const std::string& f) {
         // Putting the old write time back leaves the size to show the change: 13 bytes now
         // against the 4 recorded.
         const auto old = fs::last_write_time(f);
         std::ofstream(f, std::ios::binary) << "a longer tile";
         fs::last_write_time(f, old);
       },
       true},
      {"deleted", [](const std::string& f) { fs::remove(f); }, true},
  };
  auto store = Open();
  int x = 0;
  for (const auto& c : cases) {
    // The running number gives each case its own X, from 1 to 5, as a second Add under the same
    // coordinates would break the unique index.
    const std::string file = Tile("cache/z13/3/2/" + std::to_string(++x) + ".2004.tne");
    const int64_t id = store->Add(file, vsError, 7);
    c.Mutate(file);
    // Seeded with the wrong answer, so that Read has to set it in both directions.
    bool changed = !c.Changed;
    TBerkeleyDBFileInfoRec info;
    ASSERT_TRUE(store->Read(file, changed, info)) << c.Name;
    EXPECT_EQ(changed, c.Changed) << c.Name;
    EXPECT_EQ(info.ID, id) << c.Name;
    EXPECT_EQ(info.Size, 4) << c.Name;  // what was recorded
  }
}

// Add only inserts and never replaces: the unique index over root, type, zoom, X and Y refuses the
// second row, and SQLite's error 19 reaches the caller as an exception.
TEST_F(StoreTest, SecondAddOfAFileRaisesTheUniqueConstraint) {
  auto store = Open();
  store->Add(FFile, vsOK, 0);
  EXPECT_EQ(
      RaisedMessage([&] { store->Add(FFile, vsError, 1); }),
      "UNIQUE constraint failed: FileInfo.Path, FileInfo.FileType, FileInfo.Zoom, FileInfo.X, "
      "FileInfo.Y ( error code: 19)");
  // The status is still 1 (vsOK) from the first Add, so the failed one with vsError left no trace.
  EXPECT_EQ(Cli("SELECT count(*), VerifyStatus FROM FileInfo;"), "1|1\n");
  store->Add(Tile("cache/z13/3/2/3001.2004.sdbv"), vsOK, 0);  // another type is another file
  EXPECT_EQ(Cli("SELECT count(*) FROM FileInfo;"), "2\n");
}

// Add records the root before it queries the file. When the query fails, the root's row therefore
// stays behind while FileInfo gets nothing.
TEST_F(StoreTest, AddOfAMissingFileKeepsOnlyTheNewRoot) {
  auto store = Open();
  const std::string missing = FDir / "other/z2/0/0/1.1.sdb";
  EXPECT_EQ(RaisedMessage([&] { store->Add(missing, vsOK, 0); }), "Error GetFileInfo: " + missing);
  EXPECT_EQ(Cli("SELECT Path FROM CachePath;"), Root("other") + "\n");
  EXPECT_EQ(Cli("SELECT count(*) FROM FileInfo;"), "0\n");
}

TEST_F(StoreTest, NamesOutsideTheLayoutRaise) {
  auto store = Open();
  // One folder level is missing: the X and Y folders "3/2/" of the layout are cut to "3/", so the
  // name cannot be parsed.
  const std::string name = FDir / "cache/z13/3/3001.2004.sdb";
  bool changed = false;
  TBerkeleyDBFileInfoRec info;
  EXPECT_EQ(RaisedMessage([&] { store->Read(name, changed, info); }),
            "Error parsing file name: " + name);
  EXPECT_EQ(RaisedMessage([&] { store->Add(name, vsOK, 0); }), "Error parsing file name: " + name);
  TFileStatus status;
  TBerkeleyDBFileOutcomeRec outcome;
  EXPECT_FALSE(store->ReadWithStatus(name, &status, changed, outcome)) << "no record, no error";
}

// The caller's file status decides the changed check: the store queries the file no more.
// The outcome is Read's, its time still a file time.
TEST_F(StoreTest, ReadWithStatusComparesTheGivenStatus) {
  auto store = Open();
  const int64_t id = store->Add(FFile, vsError, -7);
  ASSERT_NE(id, 0);
  TFileStatus status;
  ASSERT_TRUE(QueryFile(FFile, status));
  // Asks both ways for the same record and returns the flag of ReadWithStatus alone. The checks
  // inside are EXPECT because a failing ASSERT returns without a value, which a lambda returning
  // bool cannot do.
  const auto changedWith = [&](const TFileStatus* AStatus) {
    bool changed = false;
    TBerkeleyDBFileOutcomeRec outcome;
    EXPECT_TRUE(store->ReadWithStatus(FFile, AStatus, changed, outcome));
    bool readChanged = false;
    TBerkeleyDBFileInfoRec info;
    EXPECT_TRUE(store->Read(FFile, readChanged, info));
    EXPECT_EQ(outcome.ID, id);
    EXPECT_EQ(outcome.VerifyStatus, vsError);
    EXPECT_EQ(outcome.VerifyResult, -7);
    EXPECT_EQ(FileTimeToLocalDateTime(outcome.VerifyTime), info.VerifyTime);
    return changed;
  };
  EXPECT_FALSE(changedWith(&status));
  // Without a status there is nothing to compare, and the file counts as changed although it is
  // untouched on disk.
  EXPECT_TRUE(changedWith(nullptr));
  // Going through the members by pointer alters one field at a time. A difference of a single unit
  // in size or in either time must be enough, while the file on disk still matches its record.
  for (int64_t TFileStatus::*field :
       {&TFileStatus::Size, &TFileStatus::CreationTime, &TFileStatus::LastWriteTime}) {
    TFileStatus other = status;
    other.*field += 1;
    EXPECT_TRUE(changedWith(&other));
  }
}

// A stored time that Read cannot show as a local date-time fails ReadWithStatus alike,
// whichever of the three it is, though ReadWithStatus converts none of them.
TEST_F(StoreTest, ReadWithStatusRaisesOnTimesReadCannotShow) {
  auto store = Open();
  ASSERT_NE(store->Add(FFile, vsOK, 0), 0);
  TFileStatus status;
  ASSERT_TRUE(QueryFile(FFile, status));
  for (const std::string column : {"CreationTime", "LastWriteTime", "VerifyTime"}) {
    // File times count steps of 100 ns from 1601. 3000000000000000000 steps are 3e11 seconds or
    // about 9506 years, which leads to 11107; the negative value goes back some 1901 years.
    for (const char* time : {"3000000000000000000", "-600000000000000000"}) {  // years 11107, -300
      Cli("UPDATE FileInfo SET " + column + "=" + time + ";");
      bool changed = false;
      TBerkeleyDBFileOutcomeRec outcome;
      TBerkeleyDBFileInfoRec info;
      // Comparing the two messages with each other pins that both methods fail alike; the check
      // after it pins the text itself.
      EXPECT_EQ(RaisedMessage([&] { store->ReadWithStatus(FFile, &status, changed, outcome); }),
                RaisedMessage([&] { store->Read(FFile, changed, info); }))
          << column << " " << time;
      EXPECT_EQ(RaisedMessage([&] { store->Read(FFile, changed, info); }),
                "Invalid date-time value");
    }
    // Puts a valid time back, so that in the next round only the next column can be the cause of
    // the exception.
    Cli("UPDATE FileInfo SET " + column + "=" + std::to_string(NowAsFileTime()) + ";");
  }
}

// A scan's store reads each folder in one transaction: a writer is never held up by it,
// and what was committed before the scan reached a folder is seen there.
TEST_F(StoreTest, ScanSeesWhatWasCommittedBeforeItReachedTheFolder) {
  // Lies in folder 3/3/ while FFile lies in 3/2/, so reading it makes the scan move on to another
  // folder.
  const std::string other = Tile("cache/z13/3/3/3001.2005.sdb");
  int64_t otherId = 0;
  {
    auto writer = Open();
    ASSERT_NE(writer->Add(FFile, vsOK, 0), 0);
    otherId = writer->Add(other, vsOK, 0);
  }
  TBerkeleyDBVerifyCacheImplDirect scan(kDbName, omRead);
  bool changed = false;
  TBerkeleyDBFileInfoRec info;
  ASSERT_TRUE(scan.Read(FFile, changed, info));  // the folder's read transaction stays open
  const auto start = std::chrono::steady_clock::now();
  {
    auto writer = Open();
    // Commits while the scan still holds its read transaction. In write-ahead mode a reader keeps
    // its own snapshot and does not block a writer.
    EXPECT_TRUE(writer->Update(otherId, vsError, 3));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3))
      << "the writer waited";
  // Entering the new folder must start a new transaction. Kept in the old snapshot, the scan would
  // still see the vsOK recorded before it was opened.
  ASSERT_TRUE(scan.Read(other, changed, info));
  EXPECT_EQ(info.VerifyStatus, vsError);
}

// A root the scan found without a row is looked up again once another connection
// committed: a run that records it meanwhile is seen in the next folder.
TEST_F(StoreTest, ScanSeesARootRecordedAfterItFoundNone) {
  const std::string other = Tile("cache/z13/3/3/3001.2005.sdb");
  { auto schema = Open(); }
  TBerkeleyDBVerifyCacheImplDirect scan(kDbName, omRead);
  bool changed = false;
  TBerkeleyDBFileInfoRec info;
  // Here the scan learns that the root has no row. If it held on to that answer as the store in
  // ReadOfAnUnknownRootInsertsNothingAndIsRemembered does, the read of the next folder would miss
  // the new record.
  ASSERT_FALSE(scan.Read(FFile, changed, info));
  // The temporary store inserts root and file, and is closed again before the scan reads on.
  ASSERT_NE(Open()->Add(other, vsError, 4), 0);
  ASSERT_TRUE(scan.Read(other, changed, info));
  EXPECT_EQ(info.VerifyStatus, vsError);
}

TEST_F(StoreTest, ReadOfAnUnknownRootInsertsNothingAndIsRemembered) {
  auto store = Open();
  bool changed = true;
  TBerkeleyDBFileInfoRec info;
  // An arbitrary mark that shows whether a miss writes to the record.
  info.ID = 42;
  EXPECT_FALSE(store->Read(FFile, changed, info));
  EXPECT_TRUE(changed);  // untouched on a miss
  EXPECT_EQ(info.ID, 42);
  EXPECT_EQ(Cli("SELECT count(*) FROM CachePath;"), "0\n");

  // Rows written by another program meanwhile stay unseen behind the remembered miss...
  Cli("INSERT INTO CachePath (Path) VALUES ('" + Root("cache") +
      "');"
      "INSERT INTO FileInfo (Path,FileType,Zoom,X,Y,Size,CreationTime,LastWriteTime,VerifyStatus,"
      "VerifyResult,VerifyTime) VALUES (1,1,12,3001,2004,4,0,0,1,0,0);");
  // The store answers from its remembered miss and does not ask the database again, though a
  // matching row now exists.
  EXPECT_FALSE(store->Read(FFile, changed, info));
  EXPECT_TRUE(Open()->Read(FFile, changed, info));  // ...a new store sees them

  // ...but an Add looks the root up again instead of inserting a second one.
  store->Add(Tile("cache/z13/3/2/1.1.sdb"), vsOK, 0);
  // Had Add trusted the remembered miss, there would now be two rows for one root, with its files
  // split between them.
  EXPECT_EQ(Cli("SELECT count(*) FROM CachePath;"), "1\n");
  EXPECT_EQ(Cli("SELECT DISTINCT Path FROM FileInfo;"), "1\n");
}

// The counterpart of the test before: the root is really absent, so Add must insert it, and the
// remembered miss must give way for the Read that follows on the same store.
TEST_F(StoreTest, ReadOfANeverAddedRootThenAddInsertsTheRoot) {
  auto store = Open();
  bool changed = false;
  TBerkeleyDBFileInfoRec info;
  EXPECT_FALSE(store->Read(FFile, changed, info));
  EXPECT_GT(store->Add(FFile, vsOK, 0), 0);
  EXPECT_TRUE(store->Read(FFile, changed, info));
  EXPECT_EQ(Cli("SELECT count(*) FROM CachePath;"), "1\n");
}

TEST_F(StoreTest, LetterCaseOfThePathDoesNotMatter) {
  const std::string file = Tile("Cache/Z13/3/2/10.20.SDB");
  // On a file system that tells case apart, "CACHE" would not exist. The link lets Read query the
  // real file under that spelling, so the changed flag can come out false.
  fs::create_directory_symlink(FDir / "Cache", FDir / "CACHE");  // the same file, another case
  auto store = Open();
  const int64_t id = store->Add(file, vsOK, 0);
  bool changed = true;
  TBerkeleyDBFileInfoRec info;
  ASSERT_TRUE(store->Read(FDir / "CACHE/Z13/3/2/10.20.SDB", changed, info));
  EXPECT_EQ(info.ID, id);
  EXPECT_FALSE(changed);
  EXPECT_EQ(Cli("SELECT Path FROM CachePath;"), Root("cache") + "\n");
}

// In UTF-8 the bytes C3 84 are a capital A umlaut and C3 A4 the small one, so lower-casing has to
// reach beyond ASCII. The quote must get through the SQL unharmed.
TEST_F(StoreTest, RootWithAQuoteAndNonAsciiLetters) {
  const std::string file = Tile("O'Brien \xC3\x84rger/z13/3/2/1.2.sdbv");
  auto store = Open();
  const int64_t id = store->Add(file, vsOK, 0);
  bool changed = true;
  TBerkeleyDBFileInfoRec info;
  // A new store has no root in memory, so the odd path has to be matched in the database itself.
  ASSERT_TRUE(Open()->Read(file, changed, info));
  EXPECT_EQ(info.ID, id);
  EXPECT_FALSE(changed);
  EXPECT_EQ(Cli("SELECT Path FROM CachePath;"), Root("o'brien \xC3\xA4rger") + "\n");
}

// The collation of CachePath.Path takes runs of digits as numbers, so "cache01" equals "cache1"
// and the second Add finds the row of the first. The two tiles need different coordinates, since
// under one root id equal ones would clash in the unique index.
TEST_F(StoreTest, RootsDifferingInLeadingZerosShareOneRow) {
  auto store = Open();
  store->Add(Tile("cache01/z13/3/2/1.2.sdb"), vsOK, 0);
  store->Add(Tile("cache1/z13/3/2/5.6.sdb"), vsOK, 0);
  EXPECT_EQ(Cli("SELECT ID, Path FROM CachePath;"), "1|" + Root("cache01") + "\n");
  EXPECT_EQ(Cli("SELECT Path, X FROM FileInfo ORDER BY X;"), "1|1\n1|5\n");
  bool changed = true;
  TBerkeleyDBFileInfoRec info;
  EXPECT_TRUE(Open()->Read(FDir / "cache1/z13/3/2/1.2.sdb", changed, info));
  EXPECT_TRUE(changed);  // recorded under cache01, absent under cache1
}

TEST_F(StoreTest, UpdatesAndDelete) {
  auto store = Open();
  const int64_t id = store->Add(FFile, vsNone, 0);
  // No row has this id yet. All three calls report that by returning false and raise nothing.
  EXPECT_FALSE(store->Update(id + 1, vsOK, 0));
  EXPECT_FALSE(store->UpdateFull(id + 1, FFile, vsOK, 0));
  EXPECT_FALSE(store->Delete(id + 1));

  // Grows the file from 4 to 10 bytes behind the store's back, which makes the difference between
  // Update and UpdateFull visible.
  std::ofstream(FFile, std::ios::binary) << "grown tile";
  bool changed = false;
  TBerkeleyDBFileInfoRec info;
  ASSERT_TRUE(store->Update(id, vsError, -1));
  ASSERT_TRUE(store->Read(FFile, changed, info));
  EXPECT_TRUE(changed);  // Update keeps the recorded size
  EXPECT_EQ(info.VerifyStatus, vsError);
  EXPECT_EQ(info.VerifyResult, -1);
  EXPECT_EQ(info.Size, 4);

  // UpdateFull records size and times anew along with the outcome, so the file counts as unchanged
  // again.
  ASSERT_TRUE(store->UpdateFull(id, FFile, vsOK, 3));
  ASSERT_TRUE(store->Read(FFile, changed, info));
  EXPECT_FALSE(changed);
  EXPECT_EQ(info.Size, 10);
  EXPECT_EQ(info.VerifyStatus, vsOK);
  EXPECT_EQ(info.VerifyResult, 3);
  EXPECT_NEAR(info.VerifyTime, NowLocal(), kOneSecond);

  const std::string missing = FDir / "cache/z13/3/2/9.9.sdb";
  // UpdateFull has to query the file and raises when it is gone. The row stays, which is why the
  // Delete after it still returns true.
  EXPECT_EQ(RaisedMessage([&] { store->UpdateFull(id, missing, vsOK, 0); }),
            "Error GetFileInfo: " + missing);
  EXPECT_TRUE(store->Delete(id));
  EXPECT_FALSE(store->Delete(id));
  EXPECT_FALSE(store->Read(FFile, changed, info));
}

TEST_F(StoreTest, ReadsADatabaseWrittenByTheSqliteTool) {
  int64_t size, creation, lastWrite;
  ASSERT_TRUE(GetFileInfo(FFile, size, creation, lastWrite));
  const int64_t verifyTime = 133000000000000000;  // 2022-06-17 UTC
  // The tool knows no SYSTEMNOCASE, so the column is made with NOCASE and renamed in the schema.
  Cli("CREATE TABLE CachePath (ID   INTEGER PRIMARY KEY AUTOINCREMENT,Path TEXT COLLATE NOCASE);"
      "CREATE TABLE FileInfo (ID            INTEGER PRIMARY KEY AUTOINCREMENT,Path          "
      "INTEGER,"
      "FileType      INTEGER,Zoom          INTEGER,X             INTEGER,Y             INTEGER,"
      "Size          INTEGER,CreationTime  INTEGER,LastWriteTime INTEGER,VerifyStatus  INTEGER,"
      "VerifyResult  INTEGER,VerifyTime    INTEGER);"
      "CREATE INDEX IndexFileInfoPath ON FileInfo(Path);"
      "CREATE UNIQUE INDEX IndexFileInfoPathFileTypeZoomXY ON FileInfo(Path,FileType,Zoom,X,Y);"
      "PRAGMA writable_schema=ON;"
      "UPDATE sqlite_master SET sql=replace(sql,'COLLATE NOCASE','COLLATE SYSTEMNOCASE') WHERE "
      "name='CachePath';"
      "PRAGMA writable_schema=OFF;"
      "INSERT INTO CachePath (ID, Path) VALUES (7, '" +
      Root("cache") +
      "');"
      "INSERT INTO FileInfo VALUES (41,7,1,12,3001,2004," +
      std::to_string(size) + "," + std::to_string(creation) + "," + std::to_string(lastWrite) +
      ",258,4294967295," + std::to_string(verifyTime) + ");");
  // No index covers CachePath.Path, so renaming its collation in the schema leaves no index in the
  // wrong order.
  ASSERT_EQ(Cli("PRAGMA integrity_check;"), "ok\n");

  auto store = Open();
  bool changed = true;
  TBerkeleyDBFileInfoRec info;
  ASSERT_TRUE(store->Read(FFile, changed, info));
  EXPECT_FALSE(changed);
  EXPECT_EQ(info.ID, 41);
  EXPECT_EQ(info.Size, size);
  EXPECT_EQ(info.VerifyStatus, vsError);  // the low 8 bits of 258
  EXPECT_EQ(info.VerifyResult, -1);       // the low 32 bits
  EXPECT_EQ(info.VerifyTime, FileTimeToLocalDateTime(verifyTime));
  // With AUTOINCREMENT the next id follows the highest one ever used, here 41.
  EXPECT_EQ(store->Add(Tile("cache/z13/3/2/1.1.sdb"), vsOK, 0), 42);
}

TEST_F(StoreTest, SessionFileReplacesTheBuiltInPragmas) {
  // The line ends in CR LF, which must be accepted as well as a plain LF.
  FDir.Write("db_verify.sql", "PRAGMA journal_mode=DELETE\r\n");
  auto store = Open();
  store->Add(FFile, vsOK, 0);
  // Checked while the store is still open: SQLite removes the log when the last connection closes,
  // so a later check would prove nothing.
  EXPECT_FALSE(fs::exists(FDir / "db_verify.db3-wal"));
  EXPECT_EQ(Cli("PRAGMA journal_mode;"), "delete\n");
}

// A session file that is there but cannot be read fails the open, naming the file and the
// error, instead of running no session statement at all. Root reads every file.
TEST_F(StoreTest, SessionFileThatCannotBeReadFailsTheOpen) {
  if (!RunsUnprivileged()) return;
  FDir.Write("db_verify.sql", "PRAGMA journal_mode=DELETE\n");
  // Mode 0 takes the right to read from the owner too. The file can still be deleted, as that
  // depends on the rights of its folder.
  chmod((FDir / "db_verify.sql").c_str(), 0);
  EXPECT_EQ(RaisedMessage([&] { Open(); }), "db_verify.sql cannot be read: Permission denied");
}

TEST_F(StoreTest, BuiltInPragmasSelectTheWriteAheadLog) {
  // The store is kept in a variable because the log file exists only as long as a connection is
  // open.
  auto store = Open();
  store->Add(FFile, vsOK, 0);
  EXPECT_TRUE(fs::exists(FDir / "db_verify.db3-wal"));
}

TEST_F(StoreTest, BadDatabasesFailTheOpen) {
  struct TCase {
    const char* Name;
    const char* SessionFile;  // nullptr: none
    std::string DbContent;    // "": no database file yet
    const char* Message;
  };
  const TCase cases[] = {
      {"blank line in the session file", "PRAGMA cache_size=2000\n\nPRAGMA synchronous=FULL\n", "",
       "db_verify.sql, line 2: only PRAGMA statements are allowed: "},
      {"misspelt pragma", "PRAGMA cache_size=2000\nPRAGM synchronous=FULL\n", "",
       "db_verify.sql, line 2: only PRAGMA statements are allowed: PRAGM synchronous=FULL"},
      {"bad pragma", "PRAGMA synchronous=(\n", "", "near \"(\": syntax error ( error code: 1)"},
      {"damaged file", nullptr, std::string(8192, 'x'), "file is not a database ( error code: 26)"},
  };
  for (const auto& c : cases) {
    // Database and session file of the previous case must go, or they would decide the outcome of
    // this one.
    fs::remove(FDir / kDbName);
    fs::remove(FDir / "db_verify.sql");
    if (c.SessionFile) FDir.Write("db_verify.sql", c.SessionFile);
    if (!c.DbContent.empty()) FDir.Write(kDbName, c.DbContent);
    EXPECT_EQ(RaisedMessage([&] { Open(); }), c.Message) << c.Name;
  }
  // An empty name breaks the constructor's precondition. It is caught here by its own type, since
  // RaisedMessage would accept any Exception.
  try {
    TBerkeleyDBVerifyCacheImplDirect store("");
    FAIL() << "no exception";
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message(), "Assertion failure (u_BerkeleyDBVerifyCacheImplDirect, line 104)");
  }
}

TEST_F(StoreTest, WriteLockOfAnotherConnectionDelaysWritesNotReads) {
  auto store = Open();
  const int64_t id = store->Add(FFile, vsOK, 0);
  TSQLite3DbHandler other;
  other.Init();
  other.Open(FDir / kDbName, 6, false);
  // Takes the write lock at once, without writing anything, and holds it until the rollback in the
  // thread below.
  other.ExecSQL("BEGIN IMMEDIATE");

  bool changed = true;
  TBerkeleyDBFileInfoRec info;
  EXPECT_TRUE(store->Read(FFile, changed, info));  // the write-ahead log lets readers through
  EXPECT_EQ(info.VerifyStatus, vsOK);
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other.Rollback();
  });
  // Runs into the lock held for about 300 ms and must wait it out instead of failing.
  EXPECT_TRUE(store->Update(id, vsError, 1));  // retried until the lock went
  // The thread uses the other connection, so it has to end before that is closed.
  release.join();
  other.Close();
  EXPECT_EQ(Cli("SELECT VerifyStatus FROM FileInfo;"), "2\n");
}

TEST_F(StoreTest, OnlyTheReadExistingModeRefusesAMissingDatabase) {
  EXPECT_EQ(RaisedMessage([&] { TBerkeleyDBVerifyCacheImplDirect store(kDbName, omReadExisting); }),
            "Database not found: db_verify.db3");
  EXPECT_FALSE(fs::exists(FDir / kDbName));
  for (const TVerifyCacheOpenMode mode : {omRead, omWrite}) {
    // Each mode has to meet a missing database, and the pass before has just created one.
    fs::remove(FDir / kDbName);
    TBerkeleyDBVerifyCacheImplDirect store(kDbName, mode);
    EXPECT_TRUE(store.IsAvailable());
    EXPECT_TRUE(fs::exists(FDir / kDbName)) << mode;
  }
  // Opens the database that the last pass of the loop left behind, so this time the mode finds its
  // file.
  TBerkeleyDBVerifyCacheImplDirect existing(kDbName, omReadExisting);
  EXPECT_EQ(RaisedMessage([&] { existing.Add(FFile, vsOK, 0); }),
            "attempt to write a readonly database ( error code: 8)");  // it only reads
}

// quillrepair's mode: a database that is not there stays so; one that is there is written.
TEST_F(StoreTest, WriteExistingModeRefusesAMissingDatabaseAndWritesAnExistingOne) {
  EXPECT_EQ(
      RaisedMessage([&] { TBerkeleyDBVerifyCacheImplDirect store(kDbName, omWriteExisting); }),
      "Database not found: db_verify.db3");
  EXPECT_FALSE(fs::exists(FDir / kDbName));
  // Creates the database with its tables, which the mode under test would not do.
  Open();
  TBerkeleyDBVerifyCacheImplDirect existing(kDbName, omWriteExisting);
  EXPECT_GT(existing.Add(FFile, vsError, 3), 0);
}

// A database the scan opened before its tables were made (quillverify creates the file,
// then the tables): no records until then, and the records once they are committed.
TEST_F(StoreTest, ReadExistingSeesTheTablesMadeAfterItsOpen) {
  // A file of zero bytes is a valid empty database for SQLite. It therefore passes the check for a
  // missing one but holds no tables.
  FDir.Write(kDbName, "");
  TBerkeleyDBVerifyCacheImplDirect scan(kDbName, omReadExisting);
  const std::string early = Tile("cache/z2/0/0/1.1.sdb");
  bool changed = false;
  TBerkeleyDBFileInfoRec info;
  // Missing tables count as no record and raise nothing.
  EXPECT_FALSE(scan.Read(early, changed, info));
  EXPECT_EQ(ReadFileText(FDir / kDbName), "") << "no table made";
  Open()->Add(FFile, vsError, 3);
  // The same connection has to notice the new schema; it is not opened again.
  ASSERT_TRUE(scan.Read(FFile, changed, info));
  EXPECT_EQ(info.VerifyStatus, vsError);
}

// Once a scan reads a group (root, type, zoom) whole, its answers stay those of the
// single lookups, and an outcome committed by another connection before the scan reaches
// a folder is seen there.
TEST_F(StoreTest, ScanReadingWholeGroupsAnswersAsSingleLookups) {
  std::vector<std::string> files;
  {
    auto writer = Open();
    // The end of this test updates a row while the scan may hold a read transaction, which needs
    // the write-ahead log.
    ASSERT_EQ(Cli("PRAGMA journal_mode;"), "wal\n");
    writer->Add(FFile, vsOK, 0);  // FFile's folder is read last
    // Twice the threshold makes sure that the scan goes over from single lookups to reading the
    // group, and that enough files follow to be answered from it.
    for (int i = 0; i < 2 * TFileInfoGroups::kReadGroupAfter; ++i) {
      files.push_back(Tile("cache/z13/1/1/" + std::to_string(i) + ".7.sdb"));
      // Every third file stays without a record, so misses are compared too. File 4 gets vsError
      // with result 4, file 5 vsOK with result 5, and file 6 nothing.
      if (i % 3 != 0) writer->Add(files.back(), i % 2 ? vsOK : vsError, i);
    }
    Tile("cache/z13/1/1/7.8.sdb", "changed");
  }
  TBerkeleyDBVerifyCacheImplDirect scan(kDbName, omRead);
  auto single = Open();
  for (const auto& file : files) {
    bool changed = false, singleChanged = false;
    TBerkeleyDBFileInfoRec info, singleInfo;
    const bool found = scan.Read(file, changed, info);
    ASSERT_EQ(found, single->Read(file, singleChanged, singleInfo)) << file;
    // After a miss the records hold nothing to compare.
    if (!found) continue;
    EXPECT_EQ(info.ID, singleInfo.ID);
    EXPECT_EQ(info.VerifyStatus, singleInfo.VerifyStatus);
    EXPECT_EQ(info.VerifyResult, singleInfo.VerifyResult);
    EXPECT_EQ(changed, singleChanged);
  }
  bool changed = false;
  TBerkeleyDBFileInfoRec info;
  ASSERT_TRUE(single->Read(FFile, changed, info));
  // FFile shares root, type and zoom with the files above and so belongs to the group already
  // read. The scan must not answer from those rows once it enters another folder.
  ASSERT_TRUE(single->Update(info.ID, vsError, 5));
  ASSERT_TRUE(scan.Read(FFile, changed, info));
  EXPECT_EQ(info.VerifyStatus, vsError) << "committed before the scan reached the folder";
}

// The rules for "db_verify.sql": only PRAGMA lines run, and only a small regular file is
// read, without waiting on a FIFO.
TEST_F(StoreTest, SessionFileRunsOnlyPragmasOfASmallRegularFile) {
  // This row is the witness for the last check: had one of the DROP statements run, the count
  // would fail.
  Open()->Add(FFile, vsOK, 0);
  const std::string attached = FDir / "elsewhere.db3";
  struct TCase {
    const char* Name;
    std::string Content;
    std::string Message;  // "": the open succeeds
  } cases[] = {
      {"pragmas", "  pragma cache_size=100;\nPRAGMA synchronous=NORMAL ;; \n", ""},
      {"drop", "DROP TABLE FileInfo",
       "db_verify.sql, line 1: only PRAGMA statements are allowed: DROP TABLE FileInfo"},
      {"attach", "PRAGMA cache_size=100\nATTACH DATABASE '" + attached + "' AS p",
       "db_verify.sql, line 2: only PRAGMA statements are allowed: ATTACH DATABASE '" + attached +
           "' AS p"},
      {"second statement", "PRAGMA cache_size=100; DROP TABLE FileInfo",
       "db_verify.sql, line 1: only PRAGMA statements are allowed: PRAGMA cache_size=100; DROP "
       "TABLE FileInfo"},
      {"pragma-like word", "PRAGMAX",
       "db_verify.sql, line 1: only PRAGMA statements are allowed: PRAGMAX"},
      {"too large", "PRAGMA cache_size=100\n" + std::string(70000, ' '),
       "db_verify.sql is larger than 65536 bytes"},
  };
  // The first case shows what is allowed: leading blanks, small letters and several closing
  // semicolons. A second statement on a line refuses the whole line, and the last case has 70022
  // bytes, over the limit of 65536.
  for (const auto& c : cases) {
    FDir.Write("db_verify.sql", c.Content);
    EXPECT_EQ(RaisedMessage([&] { Open(); }), c.Message) << c.Name;
  }
  fs::remove(FDir / "db_verify.sql");
  // Opening a FIFO for reading normally blocks until somebody opens it for writing. Nobody does
  // here, so a plain open would hang the test.
  ASSERT_EQ(mkfifo((FDir / "db_verify.sql").c_str(), 0600), 0);
  EXPECT_EQ(RaisedMessage([&] { Open(); }), "db_verify.sql is not a regular file");
  fs::remove(FDir / "db_verify.sql");
  // This device delivers zero bytes without end, so reading it to its end would never finish.
  fs::create_symlink("/dev/zero", FDir / "db_verify.sql");
  EXPECT_EQ(RaisedMessage([&] { Open(); }), "db_verify.sql is not a regular file");
  // ATTACH would have created this file, so its absence shows that the statement was refused
  // before it ran.
  EXPECT_FALSE(fs::exists(attached));
  EXPECT_EQ(Cli("SELECT count(*) FROM FileInfo;"), "1\n");
}

}  // namespace
