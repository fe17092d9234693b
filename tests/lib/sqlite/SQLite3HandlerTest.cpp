/*
 * Runs a SQLite connection handler against real database files in temporary folders: one-shot and
 * kept statements, bound parameters, transactions, locks, collations and failed opens. The handler
 * is used in the order Init, Open, statements, Close, and a statement that is not finalized keeps
 * the connection busy. Rows come back through a callback that gets the handler, the caller's
 * context pointer and a record of the statement, from which columns are read by index. Failures
 * arrive as exceptions with SQLite's message and code; where the caller asks for no exception, a
 * failed prepare comes back as a result code instead.
 */
#include "SQLite3Handler.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "u_FileSystem.h"
#include "u_StrUtils.h"

namespace {

constexpr int32_t kReadWriteCreate = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;

// The sizes are compared first because the subtraction would wrap around for a text shorter than
// the tail, and compare would then throw out_of_range.
bool EndsWith(const std::string& AText, const std::string& ATail) {
  return AText.size() >= ATail.size() &&
         AText.compare(AText.size() - ATail.size(), ATail.size(), ATail) == 0;
}

// A handler on a fresh database file with a small table T(ID, Name).
class SQLite3HandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FDb.Init());
    // The last argument makes unknown collation names resolve to the logical comparison; the
    // collation test below shows both settings.
    FDb.Open(DbFile(), kReadWriteCreate, true);
    FDb.ExecSQL("CREATE TABLE T (ID INTEGER PRIMARY KEY, Name TEXT)");
    // The empty table numbers these rows 1, 2 and 3; the tests rely on those IDs and on 4 being
    // the next.
    FDb.ExecSQL("INSERT INTO T (Name) VALUES ('a'),('b'),('c')");
  }
  // One test has already closed the handler by itself, so Close must also work on a closed one.
  void TearDown() override { FDb.Close(); }

  // A file and not a database in memory, so that the lock tests can open the same data through a
  // second connection.
  std::string DbFile() const { return FDir / "test.db3"; }

  // Returns the first column of every row of the query, as text.
  std::vector<std::string> Column0(const std::string& ASQL) {
    std::vector<std::string> rows;
    FDb.OpenSQL(
        ASQL,
        [&rows](TSQLite3DbHandler*, void*, TSQLite3StmtData* AStmt) {
          // Numbers are turned into text as well: a count(*) of 3 arrives as "3".
          rows.push_back(AStmt->ColumnAsString(0));
        },
        nullptr, true);
    return rows;
  }

  // Members are destroyed in reverse order, so the folder, declared first, outlives the handler
  // that has a file in it.
  TempDir FDir;
  TSQLite3DbHandler FDb;
};

TEST_F(SQLite3HandlerTest, ExecSQLReportsRowsAffected) {
  // Starts at -1 so that the 0 of an update without a match is seen to be written.
  int32_t rows = -1;
  FDb.ExecSQL("UPDATE T SET Name='x' WHERE ID=99", &rows);
  EXPECT_EQ(rows, 0);
  FDb.ExecSQL("UPDATE T SET Name='x' WHERE ID<3", &rows);
  EXPECT_EQ(rows, 2);
}

TEST_F(SQLite3HandlerTest, OpenSQLRunsTheCallbackPerRowUntilCancelled) {
  int calls = 0;
  int32_t rows = -7;
  const auto cancelFirst = [&calls](TSQLite3DbHandler*, void*, TSQLite3StmtData* AStmt) {
    ++calls;
    AStmt->Cancelled = true;
  };
  // A callback that sets Cancelled ends the run after its row. The result is then SQLITE_ROW, not
  // SQLITE_DONE, which is how a caller tells a stopped run from a complete one.
  EXPECT_EQ(FDb.OpenSQLWithTEXTW("SELECT Name FROM T", cancelFirst, nullptr, true, false, nullptr,
                                 0, &rows),
            SQLITE_ROW);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(rows, -7);  // written only after a full run

  EXPECT_EQ(Column0("SELECT Name FROM T ORDER BY ID"), (std::vector<std::string>{"a", "b", "c"}));

  calls = 0;
  const auto count = [&calls](TSQLite3DbHandler*, void*, TSQLite3StmtData*) { ++calls; };
  // A query without rows is a full run: the callback stays silent and the result is SQLITE_DONE.
  EXPECT_EQ(FDb.OpenSQL("SELECT Name FROM T WHERE ID>99", count, nullptr, true), SQLITE_DONE);
  EXPECT_EQ(calls, 0);
}

// The context pointer is handed through untouched, for callbacks that cannot capture what they
// need.
TEST_F(SQLite3HandlerTest, CallbackGetsHandlerAndContext) {
  int context = 0;
  FDb.OpenSQL(
      "SELECT 1",
      [this, &context](TSQLite3DbHandler* AHandler, void* APtr, TSQLite3StmtData*) {
        EXPECT_EQ(AHandler, &FDb);
        EXPECT_EQ(APtr, &context);
      },
      &context, true);
}

// The last argument decides what a failed prepare does: false returns SQLite's code, true raises
// it.
TEST_F(SQLite3HandlerTest, PrepareFailureRaisesOnlyWhenAsked) {
  EXPECT_EQ(FDb.OpenSQL("SELEC Name FROM T", nullptr, nullptr, false), SQLITE_ERROR);
  EXPECT_EQ(FDb.DeclareSQL("SELEC Name FROM T", nullptr, nullptr, false), SQLITE_ERROR);
  try {
    FDb.OpenSQL("SELEC Name FROM T", nullptr, nullptr, true);
    FAIL() << "no exception";
  } catch (const ESQLite3ErrorWithCode& e) {
    // The message is SQLite's own text with the code added. Its wording belongs to the library, so
    // just the end and the words "syntax error" are compared.
    EXPECT_TRUE(EndsWith(e.Message(), " ( error code: 1)")) << e.Message();
    EXPECT_NE(e.Message().find("syntax error"), std::string::npos) << e.Message();
  }
}

// Asking for no exception covers the prepare alone. The INSERT prepares well and breaks the unique
// index when it is stepped, so it raises in spite of the false.
TEST_F(SQLite3HandlerTest, FailuresAfterPrepareAlwaysRaise) {
  FDb.ExecSQL("CREATE UNIQUE INDEX TName ON T(Name)");
  EXPECT_THROW(FDb.OpenSQL("INSERT INTO T (Name) VALUES ('a')", nullptr, nullptr, false),
               ESQLite3ErrorWithCode);
  EXPECT_THROW(FDb.ExecSQL(""), ESQLite3Exception);  // prepares to nothing, nothing to step
  EXPECT_THROW(FDb.ExecSQL("-- only a comment"), ESQLite3Exception);
  // Still the three rows of SetUp: the refused INSERT left nothing behind.
  EXPECT_EQ(Column0("SELECT count(*) FROM T"), (std::vector<std::string>{"3"}));
}

TEST_F(SQLite3HandlerTest, RowCallbackExceptionLeavesTheStatementFinalized) {
  const auto raise = [](TSQLite3DbHandler*, void*, TSQLite3StmtData*) {
    throw EInOutError("stop");
  };
  // The exception of the callback passes through OpenSQL with its type unchanged, and the
  // statement has to be finalized on the way out.
  EXPECT_THROW(FDb.OpenSQL("SELECT Name FROM T", raise, nullptr, true), EInOutError);
  FDb.Close();  // an unfinalized statement would keep the connection busy
  EXPECT_TRUE(FDb.Closed());
}

// For looking at the columns of a statement: one step, one callback, however many rows there are.
// The callback also runs when the step gives no row, as with the DELETE, so it must not count on
// column values.
TEST_F(SQLite3HandlerTest, DeclareSQLStepsOnceAndCallsBackOnce) {
  int calls = 0;
  std::string name, declType;
  const auto look = [&](TSQLite3DbHandler*, void*, TSQLite3StmtData* AStmt) {
    ++calls;
    // Copied into strings here because SQLite's column names and types live no longer than the
    // statement.
    name = AStmt->ColumnName(0);
    declType = AStmt->ColumnDeclType(0);
    EXPECT_EQ(AStmt->ColumnDeclType(1), nullptr);  // an expression
    EXPECT_EQ(AStmt->ColumnCount(), 2);
  };
  EXPECT_EQ(FDb.DeclareSQL("SELECT Name, 1+1 FROM T", look, nullptr, true), SQLITE_ROW);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(name, "Name");
  EXPECT_EQ(declType, "TEXT");
  const auto count = [&calls](TSQLite3DbHandler*, void*, TSQLite3StmtData*) { ++calls; };
  EXPECT_EQ(FDb.DeclareSQL("DELETE FROM T WHERE ID=1", count, nullptr, true), SQLITE_DONE);
  // The counter was not reset: one call for the SELECT and one for the DELETE.
  EXPECT_EQ(calls, 2);
}

TEST_F(SQLite3HandlerTest, BindsBlobAndWideText) {
  FDb.ExecSQL("CREATE TABLE B (Data BLOB, Txt TEXT, N INTEGER)");
  // Zero bytes at the start and in the middle would cut the data short if it were handled as a C
  // string anywhere.
  const unsigned char blob[] = {0, 1, 0xFF, 0, 7};
  int32_t rows = 0;
  FDb.ExecSQLWithBLOB("INSERT INTO B (Data) VALUES (?)", blob, sizeof blob, &rows);
  EXPECT_EQ(rows, 1);
  const std::u16string wide = u"Gr\u00FC\u00DFe \u2713";
  // The length is given in UTF-16 units, 7 for this text, not in its 14 bytes.
  FDb.ExecSQLWithTEXTW("INSERT INTO B (Txt, N) VALUES (?, 5)", true, wide.data(),
                       static_cast<int32_t>(wide.size()), &rows);
  EXPECT_EQ(rows, 1);

  std::vector<std::string> seen;
  FDb.OpenSQL(
      "SELECT Data, Txt, N FROM B ORDER BY rowid",
      [&](TSQLite3DbHandler*, void*, TSQLite3StmtData* AStmt) {
        // Tells the two rows apart: the first has a blob and no N, the second a text and N=5.
        if (!AStmt->IsNull(0)) {
          EXPECT_EQ(AStmt->ColumnType(0), SQLITE_BLOB);
          const auto* data = static_cast<const char*>(AStmt->ColumnBlobData(0));
          seen.emplace_back(data, static_cast<size_t>(AStmt->ColumnBlobSize(0)));
          // N is NULL in this row, so the default comes back; in the other row the stored 5 wins
          // over the same default.
          EXPECT_EQ(AStmt->ColumnIntDef(2, -3), -3);
        } else {
          EXPECT_EQ(AStmt->ColumnAsWideString(1), wide);
          seen.push_back(AStmt->ColumnAsString(1));
          EXPECT_EQ(AStmt->ColumnAsAnsiString(1), seen.back());
          EXPECT_EQ(AStmt->ColumnIntDef(2, -3), 5);
          EXPECT_EQ(AStmt->ColumnInt64(2), 5);
          EXPECT_EQ(AStmt->ColumnDouble(2), 5.0);
        }
      },
      nullptr, true);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], std::string(reinterpret_cast<const char*>(blob), sizeof blob));
  // The literal is split because a hex escape takes every hex digit that follows: "\x9Fe" would be
  // read as one escape with the e in it.
  EXPECT_EQ(seen[1],
            "Gr\xC3\xBC\xC3\x9F"
            "e \xE2\x9C\x93");
}

TEST_F(SQLite3HandlerTest, CallerOwnedStatement) {
  TSQLite3StmtData stmt;
  stmt.Init();
  // A failed prepare returns false without raising, and the same record can be prepared again at
  // once.
  EXPECT_FALSE(FDb.PrepareStatement(&stmt, "SELEC 1"));
  ASSERT_TRUE(FDb.PrepareStatement(&stmt, "SELECT Name FROM T ORDER BY ID"));
  std::string names;
  const auto take = [&names](TSQLite3DbHandler*, void*, TSQLite3StmtData* AStmt) {
    names += AStmt->ColumnAsString(0);
  };
  // Each call steps once and hands a row to the callback; false after the last row ends the loop,
  // so the body stays empty.
  while (FDb.FetchPrepared(&stmt, take, nullptr)) {
  }
  EXPECT_EQ(names, "abc");
  EXPECT_TRUE(FDb.ClosePrepared(&stmt));
  EXPECT_EQ(stmt.Stmt, nullptr);
}

// Each run takes the same path: bind, step, then reset the statement and clear its parameters,
// whether the run ended, failed or was cancelled. The parameters must therefore be bound anew
// before every run.
TEST_F(SQLite3HandlerTest, KeptStatementRunsAgainWithNewParameters) {
  FDb.ExecSQL("CREATE UNIQUE INDEX TName ON T(Name)");
  TSQLite3StmtData insert, select;
  ASSERT_TRUE(FDb.PrepareStatement(&insert, "INSERT INTO T (ID, Name) VALUES (?, ?)"));
  ASSERT_TRUE(FDb.PrepareStatement(&select, "SELECT Name FROM T WHERE ID>=? ORDER BY ID"));
  int32_t rows = 0;
  // Bound text is not parsed as SQL, so the quote in "it's" needs no doubling.
  for (const auto& [id, name] : {std::pair{10, "it's"}, std::pair{11, "\xC3\xA4"}}) {
    FDb.BindInt64(&insert, 1, id);
    FDb.BindText(&insert, 2, name);
    FDb.ExecPrepared(&insert, nullptr, nullptr, &rows);
    EXPECT_EQ(rows, 1);
  }
  EXPECT_EQ(FDb.LastInsertedRowId(), 11);

  // A failed run raises SQLite's error and leaves the statement ready for the next one.
  FDb.BindInt64(&insert, 1, 12);
  // "a" is already the name of row 1, so the unique index refuses it although ID 12 is free.
  FDb.BindText(&insert, 2, "a");
  try {
    FDb.ExecPrepared(&insert, nullptr, nullptr, &rows);
    FAIL() << "no exception";
  } catch (const ESQLite3ErrorWithCode& e) {
    EXPECT_EQ(e.Message(), "UNIQUE constraint failed: T.Name ( error code: 19)");
  }
  // Both parameters are bound again with the same ID, which the failed run did not use up; that
  // this run succeeds shows that the statement was reset.
  FDb.BindInt64(&insert, 1, 12);
  FDb.BindText(&insert, 2, "d");
  FDb.ExecPrepared(&insert, nullptr, nullptr, &rows);

  // A cancelled run is reset: the next run starts at the first row again.
  std::vector<std::string> names;
  const auto first = [&names](TSQLite3DbHandler*, void*, TSQLite3StmtData* AStmt) {
    names.push_back(AStmt->ColumnAsString(0));
    AStmt->Cancelled = true;
  };
  // ID>=10 matches 10, 11 and 12, but each run is cancelled at its first row. Without the reset
  // the second run would go on with row 11 instead of giving "it's" again.
  for (int run = 0; run < 2; ++run) {
    FDb.BindInt64(&select, 1, 10);
    EXPECT_EQ(FDb.ExecPrepared(&select, first, nullptr, nullptr), SQLITE_ROW);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"it's", "it's"}));
  // Parameters are cleared after a run: unbound, ID>=NULL matches nothing.
  EXPECT_EQ(FDb.ExecPrepared(&select, first, nullptr, nullptr), SQLITE_DONE);
  EXPECT_EQ(names.size(), 2u);

  // Kept statements belong to the caller and must be closed before the connection, which TearDown
  // closes next.
  EXPECT_TRUE(FDb.ClosePrepared(&insert));
  EXPECT_TRUE(FDb.ClosePrepared(&select));
}

TEST_F(SQLite3HandlerTest, TransactionsAndLockingModes) {
  FDb.BeginTran();
  FDb.ExecSQL("DELETE FROM T");
  FDb.Rollback();
  EXPECT_EQ(Column0("SELECT count(*) FROM T"), (std::vector<std::string>{"3"}));
  FDb.BeginTran();
  FDb.ExecSQL("DELETE FROM T WHERE ID=1");
  FDb.Commit();
  EXPECT_EQ(Column0("SELECT count(*) FROM T"), (std::vector<std::string>{"2"}));
  // Nothing is checked about the modes themselves; the two calls must simply not raise.
  FDb.SetExclusiveLockingMode();
  FDb.SetNormalLockingMode();
  EXPECT_THROW(FDb.Commit(), ESQLite3ErrorWithCode);  // no transaction open
}

TEST_F(SQLite3HandlerTest, ProgressHandlerInterrupts) {
  // SQLite calls the handler about every 100 steps of its virtual machine, and a result other than
  // 0 interrupts the statement. Counting 100000 generated rows takes far more than 100 steps, so
  // the handler is sure to run.
  FDb.SetProgressHandler(
      100, [](void*) { return 1; }, nullptr);
  try {
    Column0(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<100000) SELECT "
        "count(*) FROM n");
    FAIL() << "no exception";
  } catch (const ESQLite3ErrorWithCode& e) {
    EXPECT_EQ(e.Message(), "interrupted ( error code: 9)");
  }
  // Removed before the next query, which the handler could otherwise interrupt as well.
  FDb.SetProgressHandler(0, nullptr, nullptr);
  EXPECT_EQ(Column0("SELECT count(*) FROM T"), (std::vector<std::string>{"3"}));
}

TEST_F(SQLite3HandlerTest, WriteLockedByAnotherConnectionGivesUpAfterRetries) {
  TSQLite3DbHandler other;
  other.Init();
  other.Open(DbFile(), kReadWriteCreate, false);
  other.BeginTran();
  other.ExecSQL("INSERT INTO T (Name) VALUES ('other')");  // holds the write lock

  // Three retries and then the error, code 5, while the other connection keeps its lock for the
  // whole attempt.
  FDb.SetBusyTryCount(3);
  try {
    FDb.ExecSQL("INSERT INTO T (Name) VALUES ('mine')");
    FAIL() << "no exception";
  } catch (const ESQLite3ErrorWithCode& e) {
    EXPECT_EQ(e.Message(), "database is locked ( error code: 5)");
  }
  other.Rollback();
  other.Close();
  FDb.ExecSQL("INSERT INTO T (Name) VALUES ('mine')");
  // The rollback took back the other row and the refused INSERT stored nothing, so "mine" gets ID
  // 4.
  EXPECT_EQ(Column0("SELECT Name FROM T WHERE ID=4"), (std::vector<std::string>{"mine"}));
}

TEST_F(SQLite3HandlerTest, BusyTimeoutWaitsForTheLockUntilItsDeadline) {
  TSQLite3DbHandler other;
  other.Init();
  other.Open(DbFile(), kReadWriteCreate, false);
  other.BeginTran();
  other.ExecSQL("INSERT INTO T (Name) VALUES ('other')");

  FDb.SetBusyTimeout(200);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(FDb.ExecSQL("INSERT INTO T (Name) VALUES ('late')"), ESQLite3ErrorWithCode);
  // The lock is not released during this attempt, so the error may not come before the 200 ms are
  // over. A steady clock keeps changes of the system time out of the measurement.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));

  // Far more than the 300 ms after which the thread commits, so that a slow machine does not turn
  // the wait into an error.
  FDb.SetBusyTimeout(10000);
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other.Commit();
  });
  FDb.ExecSQL("INSERT INTO T (Name) VALUES ('mine')");  // waits for the commit
  // The thread uses the other connection, so it has to end before that connection is closed here.
  release.join();
  other.Close();
  EXPECT_EQ(Column0("SELECT Name FROM T WHERE ID>3 ORDER BY ID"),
            (std::vector<std::string>{"other", "mine"}));
}

TEST(SQLiteBusyHandler, RetriesUpToTheTryCount) {
  struct TCase {
    intptr_t TryCount;
    int CallsBefore;
    int Expected;
  };
  // The try count travels in the pointer argument itself, as a number. The result is 1, try again,
  // while the calls before are fewer than the count: 2 of 3 goes on, 3 of 3 gives up, and a count
  // of 0 gives up at the first call.
  const TCase cases[] = {{3, 0, 1}, {3, 2, 1}, {3, 3, 0}, {3, 4, 0}, {0, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(SQLiteBusyHandler(reinterpret_cast<void*>(c.TryCount), c.CallsBefore), c.Expected)
        << c.TryCount << " tries, " << c.CallsBefore << " calls before";
  }
}

TEST(SQLite3Collation, UnknownCollationNamesResolveToTheLogicalComparison) {
  TempDir dir;
  TSQLite3DbHandler db;
  db.Init();
  db.Open(dir / "c.db3", kReadWriteCreate, true);
  db.ExecSQL("CREATE TABLE P (Path TEXT COLLATE SYSTEMNOCASE)");
  db.ExecSQL("INSERT INTO P VALUES ('z10'),('z9'),('Z1'),('z1'),('cache01/')");
  std::vector<std::string> order;
  const auto take = [&order](TSQLite3DbHandler*, void*, TSQLite3StmtData* AStmt) {
    order.push_back(AStmt->ColumnAsString(0));
  };
  // The collation of the column also decides what is equal: 01 and 1 are the same number, so
  // 'cache01/' equals 'cache1/' and is left out here, and the query below finds it. The order is
  // by number, z9 before z10, with upper case first.
  db.OpenSQL("SELECT Path FROM P WHERE Path<>'cache1/' ORDER BY Path", take, nullptr, true);
  EXPECT_EQ(order, (std::vector<std::string>{"Z1", "z1", "z9", "z10"}));
  order.clear();
  db.OpenSQL("SELECT Path FROM P WHERE Path='cache1/'", take, nullptr, true);
  EXPECT_EQ(order, (std::vector<std::string>{"cache01/"}));
  db.Close();

  TSQLite3DbHandler plain;
  plain.Init();
  // The same file opened without the fallback: the table can be opened, but sorting by that column
  // fails because the collation is unknown.
  plain.Open(dir / "c.db3", kReadWriteCreate, false);
  try {
    plain.OpenSQL("SELECT Path FROM P ORDER BY Path", nullptr, nullptr, true);
    FAIL() << "no exception";
  } catch (const ESQLite3ErrorWithCode& e) {
    EXPECT_NE(e.Message().find("no such collation sequence: SYSTEMNOCASE"), std::string::npos)
        << e.Message();
  }
  plain.Close();
}

// Without a connection there is no SQLite message to quote, so the error is the simple kind
// without a code. OpenSQL without exceptions returns SQLITE_MISUSE instead, and the last row ID is
// 0.
TEST(SQLite3Connection, ClosedRecordRaisesTheSimpleError) {
  TSQLite3DbHandler db;
  ASSERT_TRUE(db.Init());
  EXPECT_TRUE(db.Closed());
  EXPECT_FALSE(db.Opened());
  try {
    db.CheckError(true);
    FAIL() << "no exception";
  } catch (const ESQLite3SimpleError& e) {
    EXPECT_EQ(e.Message(), "SQLite3 error");
  }
  db.CheckError(false);
  EXPECT_THROW(db.ExecSQL("SELECT 1"), ESQLite3SimpleError);
  EXPECT_EQ(db.OpenSQL("SELECT 1", nullptr, nullptr, false), SQLITE_MISUSE);
  EXPECT_EQ(db.LastInsertedRowId(), 0);
}

TEST(SQLite3Connection, FailedOpenRaisesAndStaysClosed) {
  TempDir dir;
  TSQLite3DbHandler db;
  db.Init();
  try {
    // The create flag makes a missing file but not a missing folder.
    db.Open(dir / "missing/x.db3", kReadWriteCreate, true);
    FAIL() << "no exception";
  } catch (const ESQLite3ErrorWithCode& e) {
    EXPECT_EQ(e.Message(), "unable to open database file ( error code: 14)");
  }
  // SQLite usually hands out a handle even when opening fails; the handler must not keep it, or it
  // would count as open.
  EXPECT_TRUE(db.Closed());
  EXPECT_THROW(db.Open(dir / "y.db3", SQLITE_OPEN_READWRITE, false),
               ESQLite3ErrorWithCode);  // no create
  EXPECT_TRUE(db.Closed());
}

TEST(SQLite3Connection, OpenWTakesAUtf16Name) {
  TempDir dir;
  TSQLite3DbHandler db;
  db.Init();
  // The literal is split after \xA9 because the e of "es" is a hex digit and would be taken into
  // the escape.
  db.OpenW(Utf8ToUtf16(dir / "donn\xC3\xA9"
                             "es.db3"),
           true);
  db.ExecSQL("CREATE TABLE X (A)");
  db.Close();
  EXPECT_TRUE(FileExists(dir / "donn\xC3\xA9"
                               "es.db3"));
}

// Init only forgets the handle. Called on an open handler it would lose the connection, which is
// reachable here just because a copy was made first; of the two, the copy has to close it.
TEST(SQLite3Connection, InitClearsTheHandleWithoutClosing) {
  TempDir dir;
  TSQLite3DbHandler db;
  db.Init();
  db.Open(dir / "x.db3", kReadWriteCreate, false);
  TSQLite3DbHandler copy = db;  // copies the handle
  EXPECT_TRUE(db.Init());
  EXPECT_TRUE(db.Closed());
  copy.ExecSQL("CREATE TABLE X (A)");  // the connection is still open
  copy.Close();
}

TEST(SQLite3Connection, LibVersionInfoNamesVersionAndModule) {
  TSQLite3DbHandler db;
  db.Init();
  const std::string info = db.LibVersionInfo();
  // The version is asked from the linked library, so the test does not depend on a certain one.
  const std::string head = std::string(sqlite3_libversion()) + " at ";
  // ASSERT and not EXPECT: with a shorter text the substr below would throw.
  ASSERT_EQ(info.compare(0, head.size(), head), 0) << info;
  EXPECT_TRUE(FileExists(info.substr(head.size()))) << info;
}

}  // namespace
