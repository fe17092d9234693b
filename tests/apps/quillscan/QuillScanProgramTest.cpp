// Runs the real quillscan on real folder trees and real SQLite databases: one written by
// the verify store, one written by the sqlite3 command-line tool.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ProcessRunner.h"
#include "StraceFault.h"
#include "TempDir.h"
#include "u_BerkeleyDBVerifyCacheImplDirect.h"
#include "u_DateTime.h"
#include "u_FileSystem.h"
#include "u_StrUtils.h"

namespace {

using namespace std::chrono_literals;

struct TRun {
  int Exit = -1;
  std::string Out, Err;
};

// Runs quillscan with AArgs in the folder ACwd. With AUnprivileged and as root, the
// program (at AProgram) runs as the user nobody.
TRun RunProgram(const std::string& ACwd, const std::vector<std::string>& AArgs,
                bool AUnprivileged = false,
                const std::string& AProgram = BuiltProgram("quillscan")) {
  std::vector<std::string> command{AProgram};
  command.insert(command.end(), AArgs.begin(), AArgs.end());
  TProcessSetup setup;
  setup.WorkDir = ACwd;
  setup.Unprivileged = AUnprivileged;
  const TProcessResult run = RunProcess(command, setup);
  return {run.ExitCode, run.Out, run.Err};
}

// Returns what the descriptor gives up to its end.
std::string ReadToEnd(int AFd) {
  std::string text;
  char buf[65536];
  for (ssize_t n; (n = read(AFd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  return text;
}

// Runs ASQL with the sqlite3 tool on ADb; returns what it printed.
std::string RunSql(const std::string& ADb, const std::string& ASQL) {
  return RunProcess({"sqlite3", ADb, ASQL}).Out;
}

std::vector<std::string> Split(const std::string& AText, char ASeparator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(AText);
  while (std::getline(in, part, ASeparator)) parts.push_back(part);
  return parts;
}

// The rows of a text result, cells by column, and its two status lines.
struct TTextResult {
  std::vector<std::vector<std::string>> Rows;
  std::string SizeLine, CountsLine;

  explicit TTextResult(const std::string& AOut) {
    std::vector<std::string> lines = Split(AOut, '\n');
    if (lines.size() < 2) return;
    CountsLine = lines.back(), lines.pop_back();
    SizeLine = lines.back(), lines.pop_back();
    for (const auto& line : lines) Rows.push_back(Split(line + "\t", '\t'));
  }
  std::vector<std::string> Column(size_t AColumn) const {
    std::vector<std::string> cells;
    for (const auto& r : Rows) cells.push_back(r.at(AColumn));
    return cells;
  }
  std::map<std::string, std::string> StatusByName() const {
    std::map<std::string, std::string> statuses;
    for (const auto& r : Rows) statuses[r.at(1)] = r.at(2);
    return statuses;
  }
};

const std::string kOddFolder = "Ärger's \"q\",x";

// A cache of six classified files and one other; C is rewritten after it was recorded.
class QuillScanProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    Root = Dir / "cache";
    for (const auto& [name, size] : kFiles) Dir.Write("cache/" + name, std::string(size, 'x'));
    Dir.Write("cache/z3/1/2/readme.txt");
    Dir.Write("cache/" + kC, std::string(250, 'x'));
  }

  void RecordWithStore(const std::string& ADb) {
    TBerkeleyDBVerifyCacheImplDirect store(ADb);
    for (const auto& [name, status] : kRecords) store.Add(Root + "/" + name, status, 0);
    Dir.Write("cache/" + kC, std::string(300, 'x'));
  }

  // Lets the store make the empty schema (the command-line tool does not know its
  // collation), then writes every record with the sqlite3 tool in one transaction.
  void RecordWithCli(const std::string& ADb) {
    { TBerkeleyDBVerifyCacheImplDirect schema(ADb); }
    std::string sql = "BEGIN;\n";
    sql += "INSERT INTO CachePath(ID,Path) VALUES(1," + Literal(LowerCase(Root + "/")) + ");\n";
    sql += "INSERT INTO CachePath(ID,Path) VALUES(2," +
           Literal(LowerCase(Root + "/" + kOddFolder + "/")) + ");\n";
    const int64_t verifyTime = NowAsFileTime();
    for (const auto& [name, status] : kRecords) {
      TFileStatus st;
      ASSERT_TRUE(QueryFile(Root + "/" + name, st));
      const bool odd = name.rfind(kOddFolder, 0) == 0;
      const TCliKey& key = kCliKeys.at(name);
      sql +=
          "INSERT INTO FileInfo(Path,FileType,Zoom,X,Y,Size,CreationTime,LastWriteTime,"
          "VerifyStatus,VerifyResult,VerifyTime) VALUES(" +
          Join({odd ? 2 : 1, key.Type, key.Zoom, key.X, key.Y, st.Size, st.CreationTime,
                st.LastWriteTime, status, 0, verifyTime}) +
          ");\n";
    }
    sql += "COMMIT;\n";
    Dir.Write("cache/" + kC, std::string(300, 'x'));
    TProcessSetup setup;
    setup.Input = sql;
    const TProcessResult run = RunProcess({"sqlite3", ADb}, setup);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
  }

  // Returns a copy of the program that the user nobody can reach, and opens the test folder
  // to that user.
  std::string ProgramForNobody() {
    namespace fs = std::filesystem;
    const std::string program = Dir / "quillscan";
    if (!fs::exists(program)) fs::copy_file(BuiltProgram("quillscan"), program);
    fs::permissions(Dir.Path(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    return program;
  }

  static std::string Literal(const std::string& AText) {
    std::string out = "'";
    for (const char c : AText) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
  }
  static std::string Join(std::initializer_list<int64_t> AValues) {
    std::string out;
    for (const int64_t v : AValues) out += (out.empty() ? "" : ",") + std::to_string(v);
    return out;
  }

  struct TCliKey {
    int64_t Type, Zoom, X, Y;
  };
  const std::string kA = "z3/1/2/10.20.sdb", kB = "z3/1/2/2.20.SDBV", kC = "z3/1/2/3.20.tne",
                    kD = "z3/1/2/4.20.tnev", kE = "z3/1/2/x.bad",
                    kF = kOddFolder + "/z1/0/0/5.6.sdb";
  const std::map<std::string, size_t> kFiles = {
      {kA, 100}, {kB, 200}, {kD, 400}, {kE, 50}, {kF, 60}};
  const std::map<std::string, TBerkeleyDBVerifyStatus> kRecords = {
      {kA, vsOK}, {kB, vsError}, {kC, vsOK}, {kF, vsOK}};
  const std::map<std::string, TCliKey> kCliKeys = {{kA, {ftSDB, 2, 10, 20}},
                                                   {kB, {ftSDBv, 2, 2, 20}},
                                                   {kC, {ftTNE, 2, 3, 20}},
                                                   {kF, {ftSDB, 0, 5, 6}}};
  const std::map<std::string, std::string> kStatuses = {
      {kA, "OK"}, {kB, "Error"}, {kC, "Changed"}, {kD, "None"}, {kE, "None"}, {kF, "OK"}};
  const std::string kCounts = "Total: 6 Ok: 2 Err: 1 Bad: 1 Unk: 3";

  TempDir Dir;
  std::string Root;
};

TEST_F(QuillScanProgram, ListsTheStoreDatabaseFromTheCurrentFolder) {
  RecordWithStore(Dir / "db_verify.db3");
  const TRun run = RunProgram(Dir.Path().string(), {Root});
  ASSERT_EQ(run.Exit, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  const TTextResult result(run.Out);
  EXPECT_EQ(result.StatusByName(), kStatuses);
  EXPECT_EQ(result.Column(0), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
  EXPECT_EQ(result.SizeLine, "Size: 1.1 kB");
  EXPECT_EQ(result.CountsLine, kCounts);
  for (const auto& row : result.Rows) {
    EXPECT_EQ(row.at(4).empty(), row.at(2) == "None") << row.at(1);
    if (row.at(1) == kA) {
      EXPECT_EQ(row.at(3), "0.1 kB  ");
    }
  }
}

// A database without the verification tables (an empty file, one of another program, one
// whose tables are not made yet) has no records; quillscan makes no table in it.
TEST_F(QuillScanProgram, DatabaseWithoutTheTablesHasNoRecordsAndIsLeftAsItWas) {
  Dir.Write("empty.db3", "");
  RunSql(Dir / "other.db3", "CREATE TABLE CachePath(ID INTEGER PRIMARY KEY,Path TEXT)");
  Dir.Write("cache/" + kC, std::string(300, 'x'));
  for (const std::string& db : {Dir / "empty.db3", Dir / "other.db3"}) {
    SCOPED_TRACE(db);
    const std::string before = ReadFileText(db);
    const TRun run = RunProgram(Dir.Path().string(), {"--db", db, Root});
    EXPECT_EQ(run.Exit, 0);
    EXPECT_EQ(run.Err, "");
    const TTextResult result(run.Out);
    EXPECT_EQ(result.CountsLine, "Total: 6 Ok: 0 Err: 0 Bad: 1 Unk: 6");
    for (const auto& status : result.Column(2)) EXPECT_EQ(status, "None");
    EXPECT_EQ(ReadFileText(db), before);
    for (const char* companion : {"-journal", "-wal", "-shm"})
      EXPECT_FALSE(std::filesystem::exists(db + companion));
  }
}

// quillscan changes no byte of a database, not even its journal mode.
TEST_F(QuillScanProgram, RollbackJournalDatabaseIsReadAndLeftAsItWas) {
  const std::string db = Dir / "db_verify.db3";
  RecordWithStore(db);
  RunSql(db, "PRAGMA journal_mode=DELETE");
  const std::string before = ReadFileText(db);
  const TRun run = RunProgram(Dir.Path().string(), {Root});
  ASSERT_EQ(run.Exit, 0) << run.Err;
  EXPECT_EQ(TTextResult(run.Out).StatusByName(), kStatuses);
  EXPECT_EQ(ReadFileText(db), before);
  for (const char* companion : {"-journal", "-wal", "-shm"})
    EXPECT_FALSE(std::filesystem::exists(db + companion));
}

// A write-ahead log that holds commits is read and left as it is: no checkpoint on close,
// and no session statement may lift the read-only setting.
TEST_F(QuillScanProgram, WalDatabaseWithCommitsInTheLogIsLeftAsItWas) {
  const std::string db = Dir / "db_verify.db3";
  RecordWithStore(db);
  RunProcess({"sqlite3", db, ".dbconfig no_ckpt_on_close on", "PRAGMA user_version=7"});
  ASSERT_GT(std::filesystem::file_size(db + "-wal"), 0u);
  const std::string before = ReadFileText(db), log = ReadFileText(db + "-wal");
  for (const std::string session : {"", "PRAGMA query_only=0\nPRAGMA user_version=9\n"}) {
    SCOPED_TRACE(session);
    if (!session.empty()) Dir.Write("db_verify.sql", session);
    const TRun run = RunProgram(Dir.Path().string(), {Root});
    if (session.empty()) {
      EXPECT_EQ(TTextResult(run.Out).StatusByName(), kStatuses) << run.Err;
    }
    EXPECT_TRUE(ReadFileText(db) == before) << "the database file changed";
    EXPECT_TRUE(ReadFileText(db + "-wal") == log) << "the log changed";
  }
  EXPECT_EQ(RunSql(db, "PRAGMA user_version;"), "7\n");
}

TEST_F(QuillScanProgram, ReadsADatabaseWrittenByTheCommandLineTool) {
  RecordWithCli(Dir / "cli.db3");
  const TRun run = RunProgram(Dir.Path().string(), {"--db", Dir / "cli.db3", Root});
  ASSERT_EQ(run.Exit, 0) << run.Err;
  const TTextResult result(run.Out);
  EXPECT_EQ(result.StatusByName(), kStatuses);
  EXPECT_EQ(result.CountsLine, kCounts);
}

TEST_F(QuillScanProgram, ShowOptionsFilterRowsButNotTotals) {
  RecordWithStore(Dir / "db_verify.db3");
  const struct {
    std::vector<std::string> Flags;
    std::vector<std::string> Names;
    const char* SizeLine;
  } cases[] = {
      {{"--hide-ok"}, {kB, kC, kD, kE}, "Size: 0.9 kB"},
      {{"--hide-unknown"}, {kB, kA, kF}, "Size: 0.4 kB"},
      {{"--hide-ok", "--hide-unknown"}, {kB}, "Size: 0.2 kB"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.Flags;
    args.push_back("--sort=filename");
    args.push_back(Root);
    const TRun run = RunProgram(Dir.Path().string(), args);
    ASSERT_EQ(run.Exit, 0) << run.Err;
    const TTextResult result(run.Out);
    EXPECT_EQ(result.Column(1), c.Names) << c.Flags.size();
    EXPECT_EQ(result.SizeLine, c.SizeLine);
    EXPECT_EQ(result.CountsLine, kCounts);
  }
}

TEST_F(QuillScanProgram, SortsByTheListsRules) {
  RecordWithStore(Dir / "db_verify.db3");
  const std::vector<std::string> byName = {kB, kC, kD, kA, kE, kF};
  const std::vector<std::string> bySize = {kE, kF, kA, kB, kC, kD};
  const struct {
    const char* Sort;
    std::vector<std::string> Names;
  } cases[] = {
      {"FileName", byName},
      {"filename:desc", {byName.rbegin(), byName.rend()}},
      {"Size", bySize},
      {"Size:desc", {bySize.rbegin(), bySize.rend()}},
  };
  for (const auto& c : cases) {
    const TRun run = RunProgram(Dir.Path().string(), {"--sort", c.Sort, Root});
    ASSERT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(TTextResult(run.Out).Column(1), c.Names) << c.Sort;
  }
  // Status: None, then OK with Changed, then Error; Verified: none first, then by time.
  const std::map<std::string, int> rank = {{"None", 0}, {"OK", 1}, {"Changed", 1}, {"Error", 2}};
  const TTextResult byStatus(RunProgram(Dir.Path().string(), {"--sort", "Status", Root}).Out);
  const auto statuses = byStatus.Column(2);
  ASSERT_EQ(statuses.size(), 6u);
  for (size_t i = 1; i < statuses.size(); ++i) {
    EXPECT_LE(rank.at(statuses[i - 1]), rank.at(statuses[i])) << statuses[i];
  }
  const auto times =
      TTextResult(RunProgram(Dir.Path().string(), {"--sort", "Verified", Root}).Out).Column(4);
  ASSERT_EQ(times.size(), 6u);
  EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
  EXPECT_EQ(times[0], "");
}

TEST_F(QuillScanProgram, CsvAndJsonEscapeOddNames) {
  RecordWithStore(Dir / "db_verify.db3");
  const TRun csv = RunProgram(Dir.Path().string(), {"--format", "csv", "--sort", "Size", Root});
  ASSERT_EQ(csv.Exit, 0) << csv.Err;
  // The header and one line per row: the totals are in the text and json formats only.
  const auto lines = Split(csv.Out, '\n');
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "Num,FileName,Status,Size,SizeBytes,Verified");
  EXPECT_EQ(lines[2].substr(0, 51), "2,\"Ärger's \"\"q\"\",x/z1/0/0/5.6.sdb\",OK,0.1 kB  ,60,");
  EXPECT_EQ(lines[6], "6,z3/1/2/4.20.tnev,None,0.4 kB  ,400,");
  EXPECT_EQ(csv.Err, "");

  const TRun json = RunProgram(Dir.Path().string(), {"--format=json", Root});
  ASSERT_EQ(json.Exit, 0) << json.Err;
  EXPECT_NE(json.Out.find("\"FileName\":\"Ärger's \\\"q\\\",x/z1/0/0/5.6.sdb\""),
            std::string::npos);
  EXPECT_NE(json.Out.find("\"Size\":\"0.1 kB  \",\"SizeBytes\":60,"), std::string::npos);
  EXPECT_NE(json.Out.find("\"totals\":{\"SizeText\":\"Size: 1.1 kB\",\"CountsText\":\"" + kCounts +
                          "\",\"Size\":1110,\"Total\":6,\"Ok\":2,\"Err\":1,\"Bad\":1,\"Unk\":3}}"),
            std::string::npos)
      << json.Out;
}

// A --format value is taken in any letter case, as a --sort value is.
TEST_F(QuillScanProgram, FormatIsTakenInAnyLetterCase) {
  RecordWithStore(Dir / "db_verify.db3");
  const struct {
    const char* Format;
    const char* Start;
  } cases[] = {
      {"CSV", "Num,FileName,Status,Size,SizeBytes,Verified\n1,"},
      {"Json", "{\"rows\":[\n{\"Num\":1,"},
      {"TEXT", "1\t"},
  };
  for (const auto& c : cases) {
    const TRun run = RunProgram(Dir.Path().string(), {"--format", c.Format, Root});
    ASSERT_EQ(run.Exit, 0) << c.Format << ": " << run.Err;
    EXPECT_EQ(run.Out.rfind(c.Start, 0), 0u) << c.Format << ": " << run.Out;
  }
}

// The json document read by SQLite's json functions: numbers are numbers, texts strings,
// and the rows' sizes in bytes add up to the total.
TEST_F(QuillScanProgram, JsonHoldsNumbersAsNumbersAndTextsAsStrings) {
  RecordWithStore(Dir / "db_verify.db3");
  const TRun json = RunProgram(Dir.Path().string(), {"--format", "json", Root});
  ASSERT_EQ(json.Exit, 0) << json.Err;
  Dir.Write("scan.json", json.Out);
  const std::string doc = "readfile(" + Literal(Dir / "scan.json") + ")";
  EXPECT_EQ(RunSql(":memory:", "SELECT DISTINCT f.key || ' ' || f.type FROM json_each(" + doc +
                                   ", '$.rows') r, json_each(r.value) f ORDER BY 1;"),
            "FileName text\nNum integer\nReason text\nResult integer\nSize text\n"
            "SizeBytes integer\nStatus text\nVerified text\n");
  EXPECT_EQ(
      RunSql(":memory:", "SELECT key || ' ' || type FROM json_each(" + doc + ", '$.totals');"),
      "SizeText text\nCountsText text\nSize integer\nTotal integer\nOk integer\n"
      "Err integer\nBad integer\nUnk integer\n");
  EXPECT_EQ(RunSql(":memory:",
                   "SELECT group_concat(json_extract(value, '$.Num')), "
                   "sum(json_extract(value, '$.SizeBytes')) FROM json_each(" +
                       doc + ", '$.rows');"),
            "1,2,3,4,5,6|1110\n");
}

// Each json row holds the stored result as a number and what its status means: the
// results of the new kinds in words, a plain number of an older version with its readings.
TEST_F(QuillScanProgram, JsonRowsSayWhatTheirResultsMean) {
  const struct {
    std::string Name;
    TBerkeleyDBVerifyStatus Status;
    int32_t Stored;
    std::string Reason;
  } cases[] = {
      {kA, vsError, -30970, "libdb: DB_VERIFY_BAD (-30970): Database verification failed"},
      {kB, vsError, 1'000'000'002, "2 bad records"},
      {kC, vsBusy, 0, "in use by another process, or changed while it was verified"},
      {kD, vsError, -2, "system: ENOENT (2): No such file or directory"},
      {kF, vsError, 2,
       "recorded by an older version as 2: system: ENOENT (2): No such file or directory, or 2 "
       "bad records"},
  };
  {
    TBerkeleyDBVerifyCacheImplDirect store(Dir / "db_verify.db3");
    for (const auto& c : cases) store.Add(Root + "/" + c.Name, c.Status, c.Stored);
  }
  const TRun json = RunProgram(Dir.Path().string(), {"--format", "json", Root});
  ASSERT_EQ(json.Exit, 0) << json.Err;
  Dir.Write("scan.json", json.Out);
  std::set<std::string> lines = {kE + "|0|\n"};  // a ".bad" file: no record
  for (const auto& c : cases)
    lines.insert(c.Name + "|" + std::to_string(c.Stored) + "|" + c.Reason + "\n");
  std::string expected;
  for (const std::string& line : lines) expected += line;  // in the order of the bytes
  EXPECT_EQ(RunSql(":memory:",
                   "SELECT json_extract(value, '$.FileName'), json_extract(value, "
                   "'$.Result'), json_extract(value, '$.Reason') FROM json_each("
                   "readfile(" +
                       Literal(Dir / "scan.json") + "), '$.rows') ORDER BY 1;"),
            expected);
}

TEST_F(QuillScanProgram, UnavailableDatabaseStopsUnlessIgnored) {
  Dir.Write("damaged.db3", std::string(4096, '\x5a'));
  const struct {
    std::string Db;
    std::string Reason;
    int Exit;  // 2: no such database, a bad call; 1: one that cannot be opened
  } cases[] = {
      {"typo.db3", "Database not found: typo.db3", 2},
      {Dir / "no/such/folder/x.db3", "Database not found: " + (Dir / "no/such/folder/x.db3"), 2},
      {Dir / "damaged.db3", "file is not a database ( error code: 26)", 1},
  };
  for (const auto& c : cases) {
    const TRun run = RunProgram(Dir.Path().string(), {"--db", c.Db, Root});
    EXPECT_EQ(run.Exit, c.Exit) << c.Db;
    EXPECT_EQ(run.Err, "quillscan: Verify cache is unavailable!\nquillscan: " + c.Reason + "\n");
    EXPECT_EQ(run.Out, "") << c.Db;

    const TRun ignored =
        RunProgram(Dir.Path().string(), {"--ignore-unavailable", "--db", c.Db, Root});
    ASSERT_EQ(ignored.Exit, 0) << ignored.Err;
    const TTextResult result(ignored.Out);
    EXPECT_EQ(result.CountsLine, "Total: 6 Ok: 0 Err: 0 Bad: 1 Unk: 6");
    for (const auto& status : result.Column(2)) EXPECT_EQ(status, "None");
  }
  EXPECT_EQ(ReadFileText(Dir / "damaged.db3"), std::string(4096, '\x5a')) << "left untouched";
  EXPECT_FALSE(std::filesystem::exists(Dir / "typo.db3")) << "quillscan never makes a database";
}

// "db_verify.sql" of the current folder holds session settings and nothing else.
TEST_F(QuillScanProgram, SessionFileRunsPragmasOnly) {
  RecordWithStore(Dir / "db_verify.db3");
  const std::string elsewhere = Dir / "elsewhere.db3";
  const struct {
    std::string Content;
    std::string Reason;  // "": the scan runs
  } cases[] = {
      {"PRAGMA cache_size=500\nPRAGMA main.journal_mode=WAL\n", ""},
      {"PRAGMA cache_size=500\nDROP TABLE FileInfo\n",
       "db_verify.sql, line 2: only PRAGMA statements are allowed: DROP TABLE FileInfo"},
      {"ATTACH DATABASE '" + elsewhere + "' AS p\nCREATE TABLE p.t(x)\n",
       "db_verify.sql, line 1: only PRAGMA statements are allowed: ATTACH DATABASE '" + elsewhere +
           "' AS p"},
      {"DELETE FROM FileInfo",
       "db_verify.sql, line 1: only PRAGMA statements are allowed: DELETE FROM FileInfo"},
      {"PRAGMA cache_size=5; DROP TABLE FileInfo",
       "db_verify.sql, line 1: only PRAGMA statements are allowed: PRAGMA cache_size=5; DROP TABLE "
       "FileInfo"},
  };
  for (const auto& c : cases) {
    Dir.Write("db_verify.sql", c.Content);
    const TRun run = RunProgram(Dir.Path().string(), {Root});
    if (c.Reason.empty()) {
      EXPECT_EQ(run.Exit, 0) << run.Err;
      EXPECT_EQ(TTextResult(run.Out).CountsLine, kCounts);
    } else {
      EXPECT_EQ(run.Exit, 1);
      EXPECT_EQ(run.Err, "quillscan: Verify cache is unavailable!\nquillscan: " + c.Reason + "\n");
    }
  }
  std::filesystem::remove(Dir / "db_verify.sql");
  ASSERT_EQ(mkfifo((Dir / "db_verify.sql").c_str(), 0600), 0);  // would hang an open that waits
  const TRun fifo = RunProgram(Dir.Path().string(), {Root});
  EXPECT_EQ(fifo.Exit, 1);
  EXPECT_EQ(
      fifo.Err,
      "quillscan: Verify cache is unavailable!\nquillscan: db_verify.sql is not a regular file\n");
  std::filesystem::remove(Dir / "db_verify.sql");

  EXPECT_FALSE(std::filesystem::exists(elsewhere));
  const TRun after = RunProgram(Dir.Path().string(), {Root});
  EXPECT_EQ(TTextResult(after.Out).StatusByName(), kStatuses) << "every record is still there";
}

// A database the user may only read, as the user nobody: in a folder it cannot write, in
// one it can, and while a writer holds the write-ahead log open. The results are the
// recorded outcomes and no file appears beside the database.
TEST_F(QuillScanProgram, ReadOnlyDatabaseIsScannedAndLeftAlone) {
  namespace fs = std::filesystem;
  const std::string folder = Dir / "ro", db = folder + "/db_verify.db3";
  fs::create_directories(folder);
  RecordWithStore(db);
  const std::string program = ProgramForNobody();
  fs::permissions(db, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                          fs::perms::others_read);
  const auto listing = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  };
  const auto scanAsNobody = [&](const std::map<std::string, std::string>& AStatuses) {
    const std::vector<std::string> before = listing();
    const TRun run = RunProgram(Dir.Path().string(), {"--db", db, Root}, true, program);
    ASSERT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(TTextResult(run.Out).StatusByName(), AStatuses);
    EXPECT_EQ(listing(), before);
  };
  const fs::perms readOnlyFolder = fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec;
  fs::permissions(folder, readOnlyFolder);
  scanAsNobody(kStatuses);
  fs::permissions(folder, fs::perms::all);
  scanAsNobody(kStatuses);

  fs::permissions(folder, readOnlyFolder);
  TBerkeleyDBVerifyCacheImplDirect writer(db);
  ASSERT_NE(writer.Add(Root + "/" + kD, vsError, 0), 0);  // committed, still in the log
  ASSERT_TRUE(fs::exists(db + "-wal"));
  std::map<std::string, std::string> statuses = kStatuses;
  statuses[kD] = "Error";
  scanAsNobody(statuses);
}

// A database whose lookups fail (a damaged index page, a FileInfo table without a column)
// is no empty database: every file is listed as the window lists it, and the run says how
// many lookups failed and why.
TEST_F(QuillScanProgram, FailedLookupsAreCountedAndFailTheRun) {
  const std::string db = Dir / "db_verify.db3";
  const auto damageIndex = [&] {
    RecordWithStore(db);  // the store is closed: everything is in the database file
    const std::string page = RunSql(
        db, "SELECT rootpage FROM sqlite_master WHERE name='IndexFileInfoPathFileTypeZoomXY';");
    std::fstream file(db, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp((std::stol(page) - 1) * 4096);
    file << std::string(4096, '\x5a');
  };
  const auto dropColumn = [&] {
    RecordWithStore(db);
    RunSql(db, "ALTER TABLE FileInfo DROP COLUMN VerifyTime;");
  };
  const struct {
    std::function<void()> Spoil;
    std::string Message;
  } cases[] = {
      {damageIndex, "database disk image is malformed ( error code: 11)"},
      {dropColumn, "no such column: VerifyTime ( error code: 1)"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(db);
    c.Spoil();
    const TRun run = RunProgram(Dir.Path().string(), {Root});
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(run.Err, "quillscan: 5 lookups failed: " + c.Message + "\n");
    const TTextResult result(run.Out);
    EXPECT_EQ(result.Rows.size(), 6u);
    EXPECT_EQ(result.CountsLine, "Total: 6 Ok: 0 Err: 0 Bad: 1 Unk: 6");
  }
}

TEST_F(QuillScanProgram, UnreadableFolderIsNamedAndTheRestListed) {
  RecordWithStore(Dir / "db_verify.db3");
  Dir.Write("cache/locked/z3/1/2/7.20.sdb");
  std::filesystem::permissions(Root + "/locked", std::filesystem::perms::none);
  const TRun run = RunProgram(Dir.Path().string(), {Root}, true, ProgramForNobody());
  EXPECT_EQ(run.Exit, 1);
  EXPECT_EQ(run.Err, "quillscan: cannot read folder " + Root + "/locked: Permission denied\n");
  EXPECT_EQ(TTextResult(run.Out).StatusByName(), kStatuses);
}

// A folder whose open or first read fails once (an I/O error injected there) is named and
// fails the run, as an unreadable one does.
TEST_F(QuillScanProgram, FolderThatFailsOnceIsNamedAndTheRestListed) {
  if (!HasStrace()) GTEST_SKIP() << "needs strace";
  RecordWithStore(Dir / "db_verify.db3");
  Dir.Write("cache/flaky/z3/1/2/7.20.sdb");
  for (const TStraceFault& fault : kFolderListingFaults) {
    SCOPED_TRACE(fault.Call);
    TProcessSetup setup = InFolder(Dir.Path().string(), {kStraceEnv});
    const TProcessResult run =
        RunProcess(UnderStrace(Root + "/flaky/", fault, {BuiltProgram("quillscan"), Root}), setup);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(WithoutStraceNotes(run.Err),
              "quillscan: cannot read folder " + Root + "/flaky: Input/output error\n");
    EXPECT_EQ(TTextResult(run.Out).StatusByName(), kStatuses);
  }
}

// 19 folders, each holding a tile file and two links to the next.
TEST_F(QuillScanProgram, ChainsOfLinksListEveryFileOnce) {
  RecordWithStore(Dir / "db_verify.db3");
  constexpr int kFolders = 19;
  for (int i = 0; i < kFolders; ++i)
    Dir.Write("cache/c" + std::to_string(i) + "/z2/0/0/" + std::to_string(i) + ".1.sdb");
  for (int i = 0; i + 1 < kFolders; ++i) {
    const std::string from = Root + "/c" + std::to_string(i) + "/",
                      to = Root + "/c" + std::to_string(i + 1);
    std::filesystem::create_directory_symlink(to, from + "l1");
    std::filesystem::create_directory_symlink(to, from + "l2");
  }
  const TRun run = RunProgram(Dir.Path().string(), {Root});
  ASSERT_EQ(run.Exit, 0) << run.Err;
  const TTextResult result(run.Out);
  EXPECT_EQ(result.Rows.size(), 6u + kFolders);
  const std::vector<std::string> names = result.Column(1);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size())
      << "no file twice";
}

TEST(QuillScanProgramCalls, AMissingRootIsABadCallARootThatIsNoFolderFails) {
  TempDir dir;
  const struct {
    std::vector<std::string> Args;
    int Exit;
    std::string ErrStart;
  } cases[] = {
      {{"  \t"},
       2,
       "quillscan: no cache root given\nTry 'quillscan --help' for more information.\n"},
      {{}, 2, "quillscan: no cache root given\nTry 'quillscan --help' for more information.\n"},
      {{dir / "missing"},
       1,
       "quillscan: [EInOutError] cache root not found: " + (dir / "missing") + "\n"},
  };
  for (const auto& c : cases) {
    const TRun run = RunProgram(dir.Path().string(), c.Args);
    EXPECT_EQ(run.Exit, c.Exit);
    EXPECT_EQ(run.Err.substr(0, c.ErrStart.size()), c.ErrStart);
    EXPECT_EQ(run.Out, "");
  }
  const TRun help = RunProgram(dir.Path().string(), {"--help"});
  EXPECT_EQ(help.Exit, 0);
  EXPECT_EQ(help.Out.rfind("Usage: quillscan", 0), 0u);
  const TRun bad = RunProgram(dir.Path().string(), {"--sort", "Num", "/x"});
  EXPECT_EQ(bad.Exit, 2);
  EXPECT_EQ(bad.Out, "");
}

// Ctrl-C while rows are written: the run stops between two rows, so that its output ends
// on a whole row, says so and exits 130. Standard output is a pipe of one page that the
// test leaves full until it sends the signal, so the run is surely under way then, held in
// a write with most of the cache still to scan.
TEST(QuillScanProgramCalls, CtrlCLeavesOnlyWholeRows) {
  TempDir dir;
  constexpr size_t kFiles = 10000;
  for (size_t i = 0; i < kFiles; ++i) dir.Write("cache/z2/0/0/" + std::to_string(i) + ".1.sdb");
  int pipeFds[2];
  ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
  const int capacity = fcntl(pipeFds[1], F_SETPIPE_SZ, 4096);
  ASSERT_GT(capacity, 0);
  TProcessSetup setup = InFolder(dir.Path().string());
  setup.Out = pipeFds[1];
  TChildProcess scan(
      {BuiltProgram("quillscan"), "--ignore-unavailable", "--format", "csv", dir / "cache"}, setup);
  close(pipeFds[1]);
  ASSERT_TRUE(scan.Started());
  int queued = 0;
  for (const auto deadline = std::chrono::steady_clock::now() + 60s;
       ioctl(pipeFds[0], FIONREAD, &queued) == 0 && queued < capacity &&
       std::chrono::steady_clock::now() < deadline;) {
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_EQ(queued, capacity) << scan.ErrSoFar();
  scan.Signal(SIGINT);
  const std::string out = ReadToEnd(pipeFds[0]);
  close(pipeFds[0]);
  const TProcessResult run = scan.Wait();
  EXPECT_EQ(run.ExitCode, 130);
  EXPECT_EQ(run.Err, "quillscan: interrupted: only the files scanned before Ctrl-C are listed\n");
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), '\n') << "the last row is whole";
  const std::vector<std::string> lines = Split(out, '\n');
  EXPECT_EQ(lines[0], "Num,FileName,Status,Size,SizeBytes,Verified");
  EXPECT_GT(lines.size(), 1u);
  EXPECT_LT(lines.size(), kFiles + 1) << "stopped before the end";
  const std::string tail = ".1.sdb,None,0.0 kB  ,1,";
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string head = std::to_string(i) + ",z2/0/0/";
    EXPECT_TRUE(lines[i].rfind(head, 0) == 0 && lines[i].size() > head.size() + tail.size() &&
                lines[i].compare(lines[i].size() - tail.size(), tail.size(), tail) == 0)
        << lines[i];
  }
}

}  // namespace
