// The real quillrepair on a cache of real tile databases after the real quillverify
// --deep, checked with the real db5.3_dump and db5.3_verify, quillscan and the hand
// pipeline `db5.3_dump -r F | quillscrub` that it replaces.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "CaseName.h"
#include "ContentCache.h"
#include "FileHolder.h"
#include "RepairTestSupport.h"
#include "StraceFault.h"
#include "TempDir.h"
#include "TileDatabase.h"
#include "u_ExitStatus.h"

namespace {

using namespace std::chrono_literals;
using TFiles = std::map<std::string, std::string>;  // relative name to bytes

constexpr const char* kSound = "z13/3/2/3001.2004.sdb";
constexpr const char* kSoundV = "z13/3/2/3001.2005.sdbv";
constexpr const char* kSoundTne = "z12/1/1/700.800.tne";
constexpr const char* kBadRecords = "z13/3/2/3002.2004.sdb";
constexpr const char* kBadRecordsV = "z13/3/2/3002.2005.sdbv";
constexpr const char* kDamaged = "z14/6/4/6002.4008.sdb";
const std::vector<std::string> kRepaired = {kBadRecords, kBadRecordsV, kDamaged};

class RepairProgramTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& ARel) const { return FRoot + ARel; }

  void MakeCache() {
    ASSERT_TRUE(MakeTileFile(Path(kSound), {"--records", "60", "--meta"}));
    ASSERT_TRUE(MakeTileFile(Path(kSoundV), {"--records", "60", "--versioned"}));
    ASSERT_TRUE(MakeTileFile(Path(kSoundTne), {"--records", "30", "--meta"}));
    ASSERT_TRUE(
        MakeTileFile(Path(kBadRecords), {"--records", "80", "--meta", "--bad-checksums", "3,8"}));
    ASSERT_TRUE(MakeTileFile(Path(kBadRecordsV),
                             {"--records", "80", "--versioned", "--bad-checksums", "2"}));
    ASSERT_TRUE(
        MakeTileFile(Path(kDamaged), {"--records", "250", "--meta", "--bad-checksums", "5"}));
    ASSERT_TRUE(DamageMiddlePage(Path(kDamaged)));
    FDir.Write("cache/notes.txt", "not a tile file");
    FDir.Write("cache/z12/old.bad", "set aside earlier");
  }

  TProcessResult Program(const std::string& AName, std::vector<std::string> AArgs) const {
    AArgs.insert(AArgs.begin(), {BuiltProgram(AName), "--db", FDb});
    AArgs.push_back(FRoot);
    return RunProcess(AArgs, Setup());
  }
  // Returns how the programs run: as nobody in the test's folder when FAsNobody is set.
  TProcessSetup Setup(std::vector<std::string> AEnv = {}) const {
    TProcessSetup setup = InFolder(FAsNobody ? FDir.Path().string() : "", std::move(AEnv));
    setup.Unprivileged = FAsNobody;
    return setup;
  }
  TProcessResult Repair(const std::vector<std::string>& AArgs = {}) const {
    return Program("quillrepair", AArgs);
  }
  // AExit: quillverify's exit status, kExitDamageFound where the cache has a damaged file.
  void VerifyDeep(int AExit = kExitDamageFound) const {
    const TProcessResult run = Program("quillverify", {"--deep"});
    ASSERT_EQ(run.ExitCode, AExit) << run.Err;
  }

  // Returns every file of the cache with its bytes.
  TFiles Files() const {
    TFiles files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(FRoot)) {
      if (entry.is_regular_file())
        files[entry.path().lexically_relative(FRoot).string()] = ReadFileText(entry.path());
    }
    return files;
  }

  // Returns quillscan's Status column by file name.
  std::map<std::string, std::string> ScanStatuses() const {
    std::map<std::string, std::string> statuses;
    std::istringstream lines(Program("quillscan", {}).Out);
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> cells;
      std::istringstream fields(line);
      for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
      if (cells.size() >= 3) statuses[cells[1]] = cells[2];
    }
    return statuses;
  }

  static bool PassesDbVerify(const std::string& AFile) {
    return RunProcess({"db5.3_verify", "-q", AFile}).ExitCode == 0;
  }

  // Makes the damaged file alone and verifies it. For runs as nobody, every folder is
  // opened to all, and the file stays root's, which nobody may not link.
  void MakeDamagedFile() {
    ASSERT_TRUE(
        MakeTileFile(Path(kDamaged), {"--records", "250", "--meta", "--bad-checksums", "5"}));
    ASSERT_TRUE(DamageMiddlePage(Path(kDamaged)));
    if (FAsNobody) {
      std::filesystem::permissions(FDir.Path(), std::filesystem::perms::all);
      for (const auto& entry : std::filesystem::recursive_directory_iterator(FDir.Path())) {
        if (entry.is_directory())
          std::filesystem::permissions(entry.path(), std::filesystem::perms::all);
      }
    }
    VerifyDeep();
  }

  // Returns whether the run's repair of the damaged file came to its test pause at AStep.
  bool PausedAt(const TChildProcess& AProgram, const std::string& AStep) const {
    const std::string mark = "quillrepair: test pause at " + AStep + ": " + Path(kDamaged) + "\n";
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (AProgram.ErrSoFar().find(mark) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(10ms);
    }
    return AProgram.ErrSoFar().find(mark) != std::string::npos;
  }

  std::set<std::string> FolderNames() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Path("z14/6/4")))
      names.insert(entry.path().filename());
    return names;
  }

  TempDir FDir;
  const std::string FRoot = FDir / "cache/";
  const std::string FDb = FDir / "db_verify.db3";
  bool FAsNobody = false;
};

TEST_F(RepairProgramTest, RepairsTheErrorFilesAsThePipelineWouldAndTouchesNothingElse) {
  MakeCache();
  VerifyDeep();
  const TFiles before = Files();
  const std::string report = FDir / "dropped.csv";
  const TProcessResult run = Repair({"--jobs", "2", "--report", report});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  int64_t kept = 0;
  int64_t dropped = 0;
  for (const std::string& rel : kRepaired) {
    const std::string file = Path(rel);
    EXPECT_TRUE(PassesDbVerify(file)) << rel;
    EXPECT_EQ(ReadFileText(file + ".bad"), before.at(rel)) << rel;
    const TRecordMap records = DumpedRecords(file);
    EXPECT_EQ(records, ScrubbedSalvage(file + ".bad")) << rel;
    const TRecordMap salvaged = DumpedRecords(file + ".bad", "-r");
    const std::string line = rel + ": kept " + std::to_string(records.size()) + " of " +
                             std::to_string(salvaged.size()) + " records (dropped " +
                             std::to_string(salvaged.size() - records.size()) + ")\n";
    EXPECT_NE(run.Out.find(line), std::string::npos) << run.Out;
    kept += static_cast<int64_t>(records.size());
    dropped += static_cast<int64_t>(salvaged.size() - records.size());
  }
  EXPECT_NE(run.Out.find("Repaired: 3 Unrecoverable: 0 Skipped: 3 Failed: 0 Records kept: " +
                         std::to_string(kept) + " Dropped: " + std::to_string(dropped) +
                         "\nSkipped: 3 recorded as not Error\n"),
            std::string::npos)
      << run.Out;
  TFiles after = Files();
  for (const std::string& rel : kRepaired) {
    after.erase(rel);
    after.erase(rel + ".bad");
  }
  TFiles untouched = before;
  for (const std::string& rel : kRepaired) untouched.erase(rel);
  EXPECT_EQ(after, untouched);

  const std::map<std::string, std::string> statuses = ScanStatuses();
  for (const std::string& rel : kRepaired) {
    EXPECT_EQ(statuses.at(rel), "OK") << rel;
    EXPECT_EQ(statuses.at(rel + ".bad"), "None") << rel;
  }

  // The report names every dropped tile key: two in one file, one in each other.
  const std::string csv = ReadFileText(report);
  EXPECT_EQ(csv.rfind("File,Key,Reason\n", 0), 0u) << csv;
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + 2 + 1 + 1) << csv;
  for (const std::string& rel : kRepaired) {
    for (const auto& [key, value] : DumpedRecords(Path(rel) + ".bad")) {
      if (DumpedRecords(Path(rel)).count(key) != 0) continue;
      EXPECT_NE(csv.find(rel + "," + key + ",Read value error - bad checksumm: 0x"),
                std::string::npos)
          << csv;
    }
  }

  const TFiles repaired = Files();
  const TProcessResult again = Repair();
  EXPECT_EQ(again.ExitCode, 0) << again.Err;
  EXPECT_EQ(again.Out,
            "Repaired: 0 Unrecoverable: 0 Skipped: 6 Failed: 0 Records kept: 0 Dropped: 0\n"
            "Skipped: 6 recorded as not Error\n");
  EXPECT_EQ(Files(), repaired);
}

// After quillverify --content the files with broken tiles are Error and repaired like any
// other: each keeps exactly its other records, the original stays as ".bad", and the
// report names exactly the dropped keys.
TEST_F(RepairProgramTest, ContentDropsExactlyTheBrokenTilesThatTheReportNames) {
  TContentCache cache(FRoot, FDir);
  ASSERT_TRUE(cache.Make());
  const TKeysByFile expected = cache.ExpectedBad();
  ASSERT_EQ(expected.size(), 3u);
  ASSERT_EQ(Program("quillverify", {"--content"}).ExitCode, kExitDamageFound);
  const TFiles before = Files();
  const std::string report = FDir / "dropped.csv";
  const TProcessResult run = Repair({"--content", "--report", report});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  EXPECT_NE(run.Out.find("Repaired: 3 Unrecoverable: 0 Skipped: 2 Failed: 0"), std::string::npos)
      << run.Out;
  TFiles untouched = before;
  for (const auto& [rel, keys] : expected) {
    EXPECT_EQ(ReadFileText(Path(rel) + ".bad"), before.at(rel)) << rel;
    TRecordMap others = DumpedRecords(Path(rel) + ".bad");
    for (const std::string& key : keys) others.erase(key);
    EXPECT_EQ(DumpedRecords(Path(rel)), others) << rel;
    untouched.erase(rel);
  }
  TFiles after = Files();
  for (const auto& [rel, keys] : expected) {
    after.erase(rel);
    after.erase(rel + ".bad");
  }
  EXPECT_EQ(after, untouched);
  std::map<std::string, std::string> reasons;
  EXPECT_EQ(ReportKeys(ReadFileText(report), reasons), expected);
  const TProcessResult again = Program("quillverify", {"--all", "--content"});
  EXPECT_EQ(again.Out, "Verified: 5 OK: 5 Error: 0 Busy: 0 Aborted: 0 Skipped: 0\n");
}

TEST_F(RepairProgramTest, DryRunChangesNoFileAndNoRecord) {
  MakeCache();
  VerifyDeep();
  const TFiles before = Files();
  const std::map<std::string, std::string> statuses = ScanStatuses();
  const TProcessResult run = Repair({"--dry-run", "--report", FDir / "dry.csv"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  for (const std::string& rel : kRepaired) {
    EXPECT_NE(run.Out.find(rel + ": kept "), std::string::npos) << run.Out;
  }
  EXPECT_NE(run.Out.find("Would repair: 3 Unrecoverable: 0 Skipped: 3 Failed: 0"),
            std::string::npos)
      << run.Out;
  EXPECT_NE(run.Out.find("Dry run: no file and no record was changed\n"), std::string::npos)
      << run.Out;
  EXPECT_EQ(Files(), before);
  EXPECT_EQ(ScanStatuses(), statuses);
  const std::string csv = ReadFileText(FDir / "dry.csv");
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + 2 + 1 + 1) << csv;
}

// A file from which no record can be kept stays as it was, Error; the run completed but
// leaves damage, which its exit status says, dry run or not.
TEST_F(RepairProgramTest, AFileThatStaysUnrecoverableGivesExitStatusThree) {
  ASSERT_TRUE(MakeTileFile(Path(kDamaged), {"--records", "2", "--bad-checksums", "1,2"}));
  VerifyDeep();
  const std::string original = ReadFileText(Path(kDamaged));
  for (const std::vector<std::string>& options :
       std::vector<std::vector<std::string>>{{"--dry-run"}, {}}) {
    const TProcessResult run = Repair(options);
    EXPECT_EQ(run.ExitCode, kExitDamageFound) << run.Err;
    EXPECT_NE(run.Out.find(" Unrecoverable: 1 Skipped: 0 Failed: 0 "), std::string::npos)
        << run.Out;
  }
  EXPECT_TRUE(ReadFileText(Path(kDamaged)) == original);
  EXPECT_EQ(ScanStatuses().at(kDamaged), "Error");
}

// A tile file, or a folder inside the cache, is repaired alone: the cache root is found
// from the layout, the files are named relative to it, and the rest of the cache is left
// to a later run.
TEST_F(RepairProgramTest, ATileFileOrAFolderInsideTheCacheIsRepairedAlone) {
  MakeCache();
  VerifyDeep();
  const struct {
    std::string Target;
    std::vector<std::string> Repaired;
    const char* Summary;
  } steps[] = {
      {Path(kDamaged), {kDamaged}, "Repaired: 1 Unrecoverable: 0 Skipped: 0 Failed: 0 "},
      {Path("z13/3/2"),
       {kBadRecords, kBadRecordsV},
       "Repaired: 2 Unrecoverable: 0 Skipped: 2 Failed: 0 "},
  };
  std::set<std::string> repaired;
  for (const auto& step : steps) {
    const TProcessResult run =
        RunProcess({BuiltProgram("quillrepair"), "--db", FDb, "--jobs", "1", step.Target}, Setup());
    EXPECT_EQ(run.ExitCode, kExitOk) << run.Err;
    for (const std::string& rel : step.Repaired) {
      EXPECT_NE(("\n" + run.Out).find("\n" + rel + ": kept "), std::string::npos) << run.Out;
      repaired.insert(rel);
    }
    EXPECT_NE(run.Out.find(step.Summary), std::string::npos) << run.Out;
    const std::map<std::string, std::string> statuses = ScanStatuses();
    for (const std::string& rel : kRepaired)
      EXPECT_EQ(statuses.at(rel), repaired.count(rel) != 0 ? "OK" : "Error") << rel;
  }
}

// A quiet run prints the line of a file that stays unrecoverable and the summary, not the
// lines of the files it repairs.
TEST_F(RepairProgramTest, QuietRunNamesOnlyTheFilesThatStayUnrecoverable) {
  MakeCache();
  const std::string lost = "z13/3/2/3003.2004.sdb";
  ASSERT_TRUE(MakeTileFile(Path(lost), {"--records", "2", "--bad-checksums", "1,2"}));
  VerifyDeep();
  const TProcessResult run = Repair({"-q", "-n"});
  EXPECT_EQ(run.ExitCode, kExitDamageFound) << run.Err;
  EXPECT_EQ(run.Out.rfind(lost + ": kept 0 of 2 records (dropped 2)\n"
                                 "Would repair: 3 Unrecoverable: 1 Skipped: 3 Failed: 0 ",
                          0),
            0u)
      << run.Out;
  EXPECT_EQ(run.Out.find(": kept ", lost.size() + 7), std::string::npos) << run.Out;
}

// Writing the report replaces the file's bytes: a report that is the database, by
// whichever name, or a tile file is refused before anything is opened, dry run or not.
TEST_F(RepairProgramTest, ReportFileThatIsTheDatabaseOrATileFileIsRefused) {
  MakeCache();
  VerifyDeep();
  std::filesystem::create_symlink(FDb, FDir / "db-link");
  std::filesystem::create_hard_link(FDb, FDir / "db-hard");
  std::filesystem::create_symlink(Path(kSound), FDir / "report.csv");
  const std::string database =
      "quillrepair: [Exception] the report file is the verification database: ";
  const std::string tile = "quillrepair: [Exception] the report file is a tile file: ";
  const std::pair<std::string, std::string> cases[] = {{FDb, database},
                                                       {FDir / "db-link", database},
                                                       {FDir / "db-hard", database},
                                                       {Path(kSound), tile},
                                                       {Path(kDamaged), tile},
                                                       {FDir / "report.csv", tile},
                                                       {Path("z12/old.bad"), tile}};
  const TFiles before = Files();
  const std::string databaseBytes = ReadFileText(FDb);
  for (const auto& [report, error] : cases) {
    for (const bool dryRun : {true, false}) {
      SCOPED_TRACE(report + (dryRun ? " --dry-run" : ""));
      const TProcessResult run =
          Repair(dryRun ? std::vector<std::string>{"--dry-run", "--report", report}
                        : std::vector<std::string>{"--report", report});
      EXPECT_EQ(run.ExitCode, 1);
      EXPECT_EQ(run.Err, error + report + "\n");
      EXPECT_EQ(run.Out, "");
    }
  }
  EXPECT_EQ(Files(), before);
  EXPECT_EQ(ReadFileText(FDb), databaseBytes);
}

TEST_F(RepairProgramTest, UnverifiedCacheAsksForQuillverifyFirst) {
  MakeCache();
  FDir.Write("db_verify.db3", "");  // a database without records: quillrepair makes none
  const TFiles before = Files();
  const TProcessResult run = Repair();
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err, "quillrepair: no tile file under " + FRoot + " has a record in " + FDb +
                         "; run quillverify first\n");
  EXPECT_EQ(run.Out,
            "Repaired: 0 Unrecoverable: 0 Skipped: 6 Failed: 0 Records kept: 0 Dropped: 0\n"
            "Skipped: 6 without a record\n");
  EXPECT_EQ(Files(), before);
}

// A database that is not there (a typo, another folder) is a bad call, and no run makes
// it, a dry run neither.
TEST_F(RepairProgramTest, DatabaseThatIsNotThereIsNeverMade) {
  MakeCache();
  const TFiles before = Files();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"--dry-run"}}) {
    const TProcessResult run = Repair(args);
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Err, "quillrepair: Database not found: " + FDb + "\n");
    EXPECT_EQ(run.Out, "");
    EXPECT_FALSE(std::filesystem::exists(FDb));
  }
  EXPECT_EQ(Files(), before);
}

// A user other than root cannot read which files root's processes hold open: the run says
// once that busy files of other users may be missed, and repairs a file that a process of
// root holds open for writing, which it cannot see.
TEST_F(RepairProgramTest, RunThatCannotSeeOtherUsersOpenFilesSaysSoOnce) {
  if (!RunningAsRoot()) GTEST_SKIP() << "needs root to hold a file as another user";
  MakeCache();
  VerifyDeep();
  ASSERT_EQ(RunProcess({"chown", "-R", "65534:65534", FDir.Path().string()}).ExitCode, 0);
  const TFileHolder holder(Path(kBadRecords), THold::OpenWrite);
  ASSERT_TRUE(holder.Holding());
  TProcessSetup setup;
  setup.Unprivileged = true;
  const TProcessResult run = RunProcess({BuiltProgram("quillrepair"), "--db", FDb, FRoot}, setup);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Err,
            "quillrepair: warning: the open files of other users' processes cannot be read, so "
            "busy files of other users may be missed\n");
  EXPECT_NE(run.Out.find("Repaired: 3 "), std::string::npos) << run.Out;
}

// A folder whose open or first read fails once (an I/O error injected there) is named and
// fails the run, as an unreadable one does; its Error files stay as they are.
TEST_F(RepairProgramTest, FolderThatFailsOnceIsNamedAndTheRunFails) {
  if (!HasStrace()) GTEST_SKIP() << "needs strace";
  MakeCache();
  VerifyDeep();
  const TFiles before = Files();
  for (const TStraceFault& fault : kFolderListingFaults) {
    SCOPED_TRACE(fault.Call);
    const TProcessResult run =
        RunProcess(UnderStrace(FRoot + "z13/", fault,
                               {BuiltProgram("quillrepair"), "--db", FDb, "--jobs", "1", FRoot}),
                   InFolder(FDir.Path().string(), {kStraceEnv}));
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(WithoutStraceNotes(run.Err),
              "quillrepair: cannot read folder " + FRoot + "z13: Input/output error\n");
    for (const char* rel : {kSound, kSoundV, kBadRecords, kBadRecordsV})
      EXPECT_EQ(ReadFileText(Path(rel)), before.at(rel)) << rel;
    EXPECT_FALSE(std::filesystem::exists(Path(kBadRecords) + ".bad"));
  }
  EXPECT_EQ(ScanStatuses().at(kBadRecords), "Error");
}

TEST_F(RepairProgramTest, FileChangedSinceItsVerificationIsLeftAlone) {
  MakeCache();
  VerifyDeep();
  ASSERT_TRUE(MakeTileFile(Path(kDamaged), {"--records", "20"}));
  const TFiles before = Files();
  const TProcessResult run = Repair();
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_NE(run.Out.find("Repaired: 2 Unrecoverable: 0 Skipped: 4 Failed: 0"), std::string::npos)
      << run.Out;
  EXPECT_NE(run.Out.find("Skipped: 3 recorded as not Error, 1 changed since their verification\n"),
            std::string::npos)
      << run.Out;
  EXPECT_EQ(ReadFileText(Path(kDamaged)), before.at(kDamaged));
  EXPECT_FALSE(std::filesystem::exists(Path(kDamaged) + ".bad"));
}

TEST_F(RepairProgramTest, CrashOfTheSalvageCostsOnlyThatFile) {
  MakeCache();
  VerifyDeep();
  const std::string original = ReadFileText(Path(kDamaged));
  TProcessSetup setup;
  setup.Env = {"QUILLREPAIR_TEST_CRASH=6002.4008.sdb"};
  const TProcessResult run =
      RunProcess({BuiltProgram("quillrepair"), "--db", FDb, "--jobs", "1", FRoot}, setup);
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err, "quillrepair: cannot repair " + std::string(kDamaged) +
                         ": libdb's salvage crashed (signal 6, Aborted)\n");
  EXPECT_NE(run.Out.find("Repaired: 2 Unrecoverable: 0 Skipped: 3 Failed: 1"), std::string::npos)
      << run.Out;
  EXPECT_EQ(ReadFileText(Path(kDamaged)), original);
  EXPECT_EQ(ScanStatuses().at(kDamaged), "Error");
  EXPECT_EQ(ScanStatuses().at(kBadRecords), "OK");
}

// libdb's DB->verify aborts on a value that runs one byte past its leaf page, which the
// salvage still reads: the file is repaired as the pipeline repairs it.
TEST_F(RepairProgramTest, FileOnWhichLibdbsVerifyCrashesIsStillRepaired) {
  const std::string file = Path(kDamaged);
  ASSERT_TRUE(MakeTileFile(file, {"--records", "250", "--meta"}));
  std::string bytes = ReadFileText(file);
  constexpr uint32_t kPage = 1024;
  uint32_t pageSize;
  std::memcpy(&pageSize, &bytes[20], sizeof pageSize);
  ASSERT_EQ(pageSize, kPage);
  size_t leaf = kPage;
  while (leaf < bytes.size() && bytes[leaf + 25] != 5) leaf += kPage;
  ASSERT_LT(leaf, bytes.size());
  uint16_t at;
  std::memcpy(&at, &bytes[leaf + 28], sizeof at);
  const uint16_t pastPage = static_cast<uint16_t>(kPage - at - 2);
  std::memcpy(&bytes[leaf + at], &pastPage, sizeof pastPage);
  FDir.Write("cache/" + std::string(kDamaged), bytes);
  ASSERT_EQ(RunProcess({"db5.3_verify", "-q", file}).ExitCode, 128 + SIGABRT);
  VerifyDeep();
  const TProcessResult run = Repair({"--jobs", "1"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_TRUE(PassesDbVerify(file));
  const TRecordMap kept = DumpedRecords(file);
  EXPECT_FALSE(kept.empty());
  EXPECT_EQ(kept, ScrubbedSalvage(file + ".bad"));
}

// An interrupt at each step of a repair, by Ctrl-C and by kill -9: the path always holds
// a whole database, the original or the repaired one, and the next run completes. So too
// where the original is kept as a copy, for no link may be made (runs as nobody on a file
// of root's, under the kernel's protected_hardlinks).
struct TInterruptCase {
  const char* Name;
  const char* Step;
  int Signal;
  bool NoLink = false;
};

class RepairInterruptTest : public RepairProgramTest,
                            public ::testing::WithParamInterface<TInterruptCase> {
 protected:
  // Returns whether the file at the path is the original or a sound repair of it.
  bool IsWholeDatabase(const std::string& AOriginal) const {
    const std::string now = ReadFileText(Path(kDamaged));
    if (now == AOriginal) return true;
    return PassesDbVerify(Path(kDamaged)) && DumpedRecords(Path(kDamaged)).size() > 100;
  }
};

TEST_P(RepairInterruptTest, PathAlwaysHoldsAWholeDatabaseAndTheNextRunCompletes) {
  const TInterruptCase& c = GetParam();
  if (c.NoLink && !RunningAsRoot()) GTEST_SKIP() << "needs root to make a file nobody may link";
  FAsNobody = c.NoLink;
  MakeDamagedFile();
  const std::string original = ReadFileText(Path(kDamaged));
  {
    TChildProcess program({BuiltProgram("quillrepair"), "--db", FDb, "--jobs", "1", FRoot},
                          Setup({std::string("QUILLREPAIR_TEST_PAUSE=") + c.Step}));
    ASSERT_TRUE(PausedAt(program, c.Step)) << program.ErrSoFar();
    EXPECT_TRUE(IsWholeDatabase(original));
    program.Signal(c.Signal);
    const TProcessResult run = program.Wait();
    EXPECT_EQ(run.ExitCode, c.Signal == SIGINT ? 130 : 128 + SIGKILL) << run.Err;
  }
  EXPECT_TRUE(IsWholeDatabase(original));
  const TProcessResult next = Repair();
  EXPECT_EQ(next.ExitCode, 0) << next.Err;
  EXPECT_TRUE(PassesDbVerify(Path(kDamaged)));
  EXPECT_EQ(ReadFileText(Path(kDamaged) + ".bad"), original);
  EXPECT_EQ(FolderNames(), (std::set<std::string>{"6002.4008.sdb", "6002.4008.sdb.bad"}));
  EXPECT_EQ(DumpedRecords(Path(kDamaged)), ScrubbedSalvage(Path(kDamaged) + ".bad"));
  EXPECT_EQ(ScanStatuses().at(kDamaged), "OK");
  if (c.NoLink) {
    struct stat bad = {};
    EXPECT_EQ(stat((Path(kDamaged) + ".bad").c_str(), &bad), 0);
    EXPECT_NE(bad.st_uid, 0u) << "a link, not a copy";
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, RepairInterruptTest,
                         ::testing::Values(TInterruptCase{"CtrlCSalvaged", "salvaged", SIGINT},
                                           TInterruptCase{"KillSalvaged", "salvaged", SIGKILL},
                                           TInterruptCase{"CtrlCWritten", "written", SIGINT},
                                           TInterruptCase{"KillWritten", "written", SIGKILL},
                                           TInterruptCase{"CtrlCLinked", "linked", SIGINT},
                                           TInterruptCase{"KillLinked", "linked", SIGKILL},
                                           TInterruptCase{"CtrlCRenamed", "renamed", SIGINT},
                                           TInterruptCase{"KillRenamed", "renamed", SIGKILL}),
                         TCaseName());

INSTANTIATE_TEST_SUITE_P(
    CopySteps, RepairInterruptTest,
    ::testing::Values(TInterruptCase{"CtrlCSalvaged", "salvaged", SIGINT, true},
                      TInterruptCase{"KillSalvaged", "salvaged", SIGKILL, true},
                      TInterruptCase{"CtrlCWritten", "written", SIGINT, true},
                      TInterruptCase{"KillWritten", "written", SIGKILL, true},
                      TInterruptCase{"CtrlCLinked", "linked", SIGINT, true},
                      TInterruptCase{"KillLinked", "linked", SIGKILL, true},
                      TInterruptCase{"CtrlCRenamed", "renamed", SIGINT, true},
                      TInterruptCase{"KillRenamed", "renamed", SIGKILL, true}),
    TCaseName());

// Ctrl-C while the first of three files is salvaged, with one repair at a time: that
// file is left as it was and the others are never taken, which the summary says.
TEST_F(RepairProgramTest, InterruptedRunSaysHowManyFilesItDidNotReach) {
  MakeCache();
  VerifyDeep();
  const TFiles before = Files();
  TChildProcess program({BuiltProgram("quillrepair"), "--db", FDb, "--jobs", "1", FRoot},
                        Setup({"QUILLREPAIR_TEST_PAUSE=salvaged"}));
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (program.ErrSoFar().find("test pause at salvaged: ") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  program.Signal(SIGINT);
  const TProcessResult run = program.Wait();
  EXPECT_EQ(run.ExitCode, kExitInterrupted) << run.Err;
  EXPECT_EQ(run.Out,
            "Repaired: 0 Unrecoverable: 0 Skipped: 3 Failed: 0 Records kept: 0 Dropped: 0\n"
            "Interrupted: 3 files not reached\n"
            "Skipped: 3 recorded as not Error\n");
  EXPECT_EQ(Files(), before);
}

// A program puts a new version of the file in place, by a temporary file renamed over
// it, while the repair is paused with the original kept as ".bad"; Ctrl-C lets the swap
// go on. The new version stays, the original is kept, and the run names the file as
// changed and counts it as failed. So too where the file system cannot exchange two
// names (strace makes renameat2 fail as there).
struct TWriterCase {
  const char* Name;
  const char* Injection;  // "": none
};

class RepairWriterTest : public RepairProgramTest,
                         public ::testing::WithParamInterface<TWriterCase> {};

TEST_P(RepairWriterTest, VersionPutInPlaceDuringTheRepairStays) {
  const std::string injection = GetParam().Injection;
  if (!injection.empty() && !HasStrace()) GTEST_SKIP() << "needs strace";
  MakeDamagedFile();
  const std::string original = ReadFileText(Path(kDamaged));
  std::vector<std::string> args{BuiltProgram("quillrepair"), "--db", FDb, "--jobs", "1", FRoot};
  if (!injection.empty()) args = UnderStrace({injection}, args);
  TProcessSetup setup;
  setup.Env = {"QUILLREPAIR_TEST_PAUSE=linked"};
  TChildProcess program(args, setup);
  ASSERT_TRUE(PausedAt(program, "linked")) << program.ErrSoFar();
  const std::string writing = Path("z14/6/4/.6002.4008.sdb.writing");
  ASSERT_TRUE(MakeTileFile(writing, {"--records", "20", "--meta"}));
  const std::string newer = ReadFileText(writing);
  std::filesystem::rename(writing, Path(kDamaged));
  kill(injection.empty() ? program.Pid() : TracedProcess(program.Pid()), SIGINT);
  const TProcessResult run = program.Wait();
  EXPECT_EQ(run.ExitCode, 130) << run.Err;
  EXPECT_NE(run.Err.find("quillrepair: cannot repair " + std::string(kDamaged) +
                         ": it changed during the repair; the file now in its place stays, and "
                         "the original is kept as " +
                         Path(kDamaged) + ".bad\n"),
            std::string::npos)
      << run.Err;
  EXPECT_NE(run.Out.find("Repaired: 0 Unrecoverable: 0 Skipped: 0 Failed: 1 "), std::string::npos)
      << run.Out;
  EXPECT_TRUE(ReadFileText(Path(kDamaged)) == newer) << "the new version is lost";
  EXPECT_TRUE(ReadFileText(Path(kDamaged) + ".bad") == original) << "the original is lost";
  EXPECT_EQ(FolderNames(), (std::set<std::string>{"6002.4008.sdb", "6002.4008.sdb.bad"}));
  EXPECT_NE(ScanStatuses().at(kDamaged), "OK");
}

INSTANTIATE_TEST_SUITE_P(Placements, RepairWriterTest,
                         ::testing::Values(TWriterCase{"ByExchange", ""},
                                           TWriterCase{"ByRename", "renameat2:error=EINVAL"}),
                         TCaseName());

// Two runs at once on one cache: the first is paused with the original kept as ".bad",
// the second comes meanwhile. One repairs the file, the other leaves it alone as busy,
// and the ".bad" file is the original.
TEST_F(RepairProgramTest, TwoRunsAtOnceRepairAFileOnce) {
  MakeDamagedFile();
  const std::string original = ReadFileText(Path(kDamaged));
  TChildProcess first({BuiltProgram("quillrepair"), "--db", FDb, "--jobs", "1", FRoot},
                      Setup({"QUILLREPAIR_TEST_PAUSE=linked"}));
  ASSERT_TRUE(PausedAt(first, "linked")) << first.ErrSoFar();
  const TProcessResult second = Repair({"--jobs", "1"});
  EXPECT_EQ(second.ExitCode, 0) << second.Err;
  EXPECT_EQ(second.Out,
            "Repaired: 0 Unrecoverable: 0 Skipped: 1 Failed: 0 Records kept: 0 Dropped: 0\n"
            "Skipped: 1 busy\n");
  EXPECT_TRUE(ReadFileText(Path(kDamaged)) == original) << "repaired by the second run";
  first.Signal(SIGINT);
  const TProcessResult run = first.Wait();
  EXPECT_EQ(run.ExitCode, 130) << run.Err;
  EXPECT_NE(run.Out.find("Repaired: 1 Unrecoverable: 0 Skipped: 0 Failed: 0 "), std::string::npos)
      << run.Out;
  EXPECT_TRUE(ReadFileText(Path(kDamaged) + ".bad") == original) << "the original is lost";
  EXPECT_EQ(FolderNames(), (std::set<std::string>{"6002.4008.sdb", "6002.4008.sdb.bad"}));
  EXPECT_TRUE(PassesDbVerify(Path(kDamaged)));
  EXPECT_EQ(ScanStatuses().at(kDamaged), "OK");
}

// As above, where the names cannot be exchanged back (strace makes the second renameat2
// of the repair fail): the new version is kept under the next ".bad" name.
TEST_F(RepairProgramTest, VersionPutInPlaceDuringTheRepairIsKeptWhereItCannotBePutBack) {
  if (!HasStrace()) GTEST_SKIP() << "needs strace";
  MakeDamagedFile();
  const std::string original = ReadFileText(Path(kDamaged));
  TChildProcess program(
      UnderStrace({"renameat2:error=EIO:when=2"},
                  {BuiltProgram("quillrepair"), "--db", FDb, "--jobs", "1", FRoot}),
      Setup({"QUILLREPAIR_TEST_PAUSE=linked"}));
  ASSERT_TRUE(PausedAt(program, "linked")) << program.ErrSoFar();
  const std::string writing = Path("z14/6/4/.6002.4008.sdb.writing");
  ASSERT_TRUE(MakeTileFile(writing, {"--records", "20", "--meta"}));
  const std::string newer = ReadFileText(writing);
  std::filesystem::rename(writing, Path(kDamaged));
  kill(TracedProcess(program.Pid()), SIGINT);
  const TProcessResult run = program.Wait();
  EXPECT_NE(
      run.Err.find("quillrepair: cannot repair " + std::string(kDamaged) + ": " + Path(kDamaged) +
                   " changed during the repair, and the file put in its place could not "
                   "be put back; it is kept as " +
                   Path(kDamaged) + ".1.bad: Input/output error\n"),
      std::string::npos)
      << run.Err;
  EXPECT_TRUE(ReadFileText(Path(kDamaged) + ".1.bad") == newer) << "the new version is lost";
  EXPECT_TRUE(ReadFileText(Path(kDamaged) + ".bad") == original) << "the original is lost";
  EXPECT_TRUE(PassesDbVerify(Path(kDamaged)));
  EXPECT_EQ(FolderNames(),
            (std::set<std::string>{"6002.4008.sdb", "6002.4008.sdb.bad", "6002.4008.sdb.1.bad"}));
}

TEST_F(RepairProgramTest, WhereNoNamesCanBeExchangedTheRepairIsRenamedIntoPlaceAndSaysSo) {
  if (!HasStrace()) GTEST_SKIP() << "needs strace";
  MakeCache();
  VerifyDeep();
  const TFiles before = Files();
  const TProcessResult run =
      RunProcess(UnderStrace({"renameat2:error=EINVAL"},
                             {BuiltProgram("quillrepair"), "--db", FDb, "--jobs", "1", FRoot}));
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Err.rfind("quillrepair: the file system of z", 0), 0u) << run.Err;
  EXPECT_NE(run.Err.find(" cannot exchange two names; repaired files are renamed into place "
                         "after a last check that the original is unchanged\n"),
            std::string::npos)
      << run.Err;
  EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
  const std::map<std::string, std::string> statuses = ScanStatuses();
  for (const std::string& rel : kRepaired) {
    EXPECT_TRUE(PassesDbVerify(Path(rel))) << rel;
    EXPECT_EQ(ReadFileText(Path(rel) + ".bad"), before.at(rel)) << rel;
    EXPECT_EQ(statuses.at(rel), "OK") << rel;
  }
}

// A temporary file whose removal fails (strace makes unlink fail) is named on standard
// error, and the run fails: the original's temporary name after the exchange, the
// repaired file of a file from which nothing could be kept, the left-over of a killed
// run, and the report's temporary file where the report cannot be written either.
enum class TLeftFile { Original, Unrecoverable, LeftOver, Report };

struct TLeftCase {
  const char* Name;
  TLeftFile Left;
  std::vector<std::string> Injections;
};

class RepairLeftTemporaryTest : public RepairProgramTest,
                                public ::testing::WithParamInterface<TLeftCase> {
 protected:
  // Makes the cache of the case; returns the start of the temporary file's name and the
  // options of the run.
  std::pair<std::string, std::vector<std::string>> MakeCase() {
    const std::string hidden = Path("z14/6/4/.6002.4008.sdb.quillrepair-");
    switch (GetParam().Left) {
      case TLeftFile::Original:
        MakeDamagedFile();
        return {hidden, {}};
      case TLeftFile::Unrecoverable:
        EXPECT_TRUE(MakeTileFile(Path(kDamaged), {"--records", "2", "--bad-checksums", "1,2"}));
        VerifyDeep();
        return {hidden, {}};
      case TLeftFile::LeftOver:
        EXPECT_TRUE(MakeTileFile(Path(kSound)));
        VerifyDeep(kExitOk);
        return {FDir.Write("cache/z13/3/2/.3001.2004.sdb.quillrepair-AbCd12"), {}};
      case TLeftFile::Report:
        MakeDamagedFile();
        return {FDir.Write("report.csv", "old") + ".quillrepair-incomplete-",
                {"--dry-run", "--report", FDir / "report.csv"}};
    }
    return {};
  }
};

TEST_P(RepairLeftTemporaryTest, IsNamedAndTheRunFails) {
  if (!HasStrace()) GTEST_SKIP() << "needs strace";
  auto [name, options] = MakeCase();
  std::vector<std::string> args{BuiltProgram("quillrepair"), "--db", FDb, "--jobs", "1"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(FRoot);
  const TProcessResult run = RunProcess(UnderStrace(GetParam().Injections, args));
  EXPECT_EQ(run.ExitCode, 1) << run.Err;
  const std::string mark = "cannot remove the temporary file ";
  const size_t at = run.Err.find(mark + name);
  ASSERT_NE(at, std::string::npos) << run.Err;
  const size_t start = at + mark.size();
  const size_t end = run.Err.find(": Input/output error\n", start);
  ASSERT_NE(end, std::string::npos) << run.Err;
  EXPECT_TRUE(std::filesystem::exists(run.Err.substr(start, end - start))) << run.Err;
}

INSTANTIATE_TEST_SUITE_P(
    Files, RepairLeftTemporaryTest,
    ::testing::Values(
        TLeftCase{
            "TheOriginalsNameAfterTheExchange", TLeftFile::Original, {"unlink:error=EIO:when=1"}},
        TLeftCase{"TheRepairOfAnUnrecoverableFile",
                  TLeftFile::Unrecoverable,
                  {"unlink:error=EIO:when=1"}},
        TLeftCase{"ALeftOverOfAKilledRun", TLeftFile::LeftOver, {"unlink:error=EIO:when=1"}},
        TLeftCase{
            "TheReportsTemporaryFile", TLeftFile::Report, {"fsync:error=EIO", "unlink:error=EIO"}}),
    TCaseName());

// A state that cannot be read during the repair (strace makes statx fail on that path,
// at the call that counts) fails the file rather than passing for a change: the file's
// own, just before its swap, and its new ".bad" link's.
struct TUnreadableCase {
  const char* Name;
  const char* Suffix;  // added to the file's path
  const char* Injection;
};

class RepairUnreadableStateTest : public RepairProgramTest,
                                  public ::testing::WithParamInterface<TUnreadableCase> {};

TEST_P(RepairUnreadableStateTest, FailsTheFile) {
  if (!HasStrace()) GTEST_SKIP() << "needs strace";
  MakeDamagedFile();
  const std::string original = ReadFileText(Path(kDamaged));
  const std::string path = Path(kDamaged) + GetParam().Suffix;
  const TProcessResult run = RunProcess(
      UnderStrace({GetParam().Injection},
                  {BuiltProgram("quillrepair"), "--db", FDb, "--jobs", "1", FRoot}, path));
  EXPECT_EQ(run.ExitCode, 1) << run.Out;
  EXPECT_EQ(run.Err, "quillrepair: cannot repair " + std::string(kDamaged) + ": cannot read " +
                         path + ": Input/output error\n");
  EXPECT_TRUE(ReadFileText(Path(kDamaged)) == original) << "the original is not in place";
  EXPECT_EQ(ScanStatuses().at(kDamaged), "Error");
}

INSTANTIATE_TEST_SUITE_P(
    States, RepairUnreadableStateTest,
    ::testing::Values(TUnreadableCase{"TheFileBeforeItsSwap", "", "statx:error=EIO:when=2"},
                      TUnreadableCase{"ItsBadLink", ".bad", "statx:error=EIO:when=1"}),
    TCaseName());

struct TCallCase {
  const char* Name;
  std::vector<std::string> Args;
  int ExitCode;
  const char* ErrStart;
};

class RepairProgramCallTest : public ::testing::TestWithParam<TCallCase> {};

TEST_P(RepairProgramCallTest, EndsWithOneClearLine) {
  const TCallCase& c = GetParam();
  TempDir dir;
  dir.Write("cache/z1/0/0/1.1.sdb", "x");
  dir.Write("not_a_database.db3", std::string(512, 'x'));
  std::vector<std::string> args = {BuiltProgram("quillrepair")};
  for (const std::string& arg : c.Args)
    args.push_back(arg.rfind("@", 0) == 0 ? dir / arg.substr(1) : arg);
  const TProcessResult run = RunProcess(args);
  EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Err;
  EXPECT_EQ(run.Err.rfind(c.ErrStart, 0), 0u) << run.Err;
  EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), *c.ErrStart == '\0' ? 0 : 1)
      << run.Err;
}

INSTANTIATE_TEST_SUITE_P(
    Calls, RepairProgramCallTest,
    ::testing::Values(TCallCase{"Help", {"--help"}, 0, ""},
                      TCallCase{"MissingRoot",
                                {"--db", "@v.db3", "@nowhere"},
                                1,
                                "quillrepair: [EInOutError] cache root not found: "},
                      TCallCase{"DatabaseUnavailable",
                                {"--db", "@not_a_database.db3", "@cache"},
                                1,
                                "quillrepair: [Exception] verification database unavailable: "},
                      TCallCase{"DatabaseNotThere",
                                {"--db", "@no/such/folder/v.db3", "@cache"},
                                2,
                                "quillrepair: Database not found: "},
                      TCallCase{"ReportNotWritable",
                                {"--db", "@v.db3", "--report", "@no/such/r.csv", "@cache"},
                                1,
                                "quillrepair: [EInOutError] cannot write the report "}),
    TCaseName());

}  // namespace
