// The real quillverify where things go wrong around it: a file damaged before its outcome
// is stored, files that are no regular files, a worker that crashes, runs side by side
// on one database, a kill in the middle, a full standard output, a database that
// refuses every write, and a system that refuses processes and threads.
#include <fcntl.h>
#include <limits.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "FileHolder.h"
#include "FileOpenWatch.h"
#include "StraceFault.h"
#include "VerifyProgramFixture.h"

namespace {

// Returns AArgs run as the user AUser when this process is root, else unchanged. Each
// case takes an id no other process uses, so that a process limit counts only its own.
std::vector<std::string> AsUser(const std::string& AUser, std::vector<std::string> AArgs) {
  if (geteuid() != 0) return AArgs;
  AArgs.insert(AArgs.begin(), {"/usr/bin/setpriv", "--reuid=" + AUser, "--regid=" + AUser,
                               "--clear-groups", "--"});
  return AArgs;
}

// Lets every user into the test folder, for a run as another user.
void OpenToAll(const TempDir& ADir) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(ADir.Path())) {
    chmod(entry.path().c_str(), entry.is_directory() ? 0777 : 0666);
  }
  chmod(ADir.Path().c_str(), 0777);
}

class VerifyHazardsTest : public VerifyProgramTest {
 protected:
  // Makes ACount copies of one sound tile file under ARoot.
  static void MakeCopies(const std::string& ARoot, int ACount) {
    const std::string first = ARoot + "z9/0/0/0.0.sdb";
    ASSERT_TRUE(MakeTileFile(first, {"--records", "30", "--meta"}));
    for (int i = 1; i < ACount; ++i) {
      const std::string file =
          ARoot + "z9/" + std::to_string(i % 7) + "/0/" + std::to_string(i) + ".0.sdb";
      std::filesystem::create_directories(std::filesystem::path(file).parent_path());
      std::filesystem::copy_file(first, file);
    }
  }
};

struct TDamageCase {
  const char* Name;
  bool RecordedBefore;  // the file has a record, so the run updates it (--all)
};

class VerifyDamageTest : public VerifyHazardsTest,
                         public ::testing::WithParamInterface<TDamageCase> {};

TEST_P(VerifyDamageTest, FileDamagedBeforeItsOutcomeIsStoredShowsChangedAndIsVerifiedAgain) {
  ASSERT_TRUE(MakeTileFile(Path(kSdb), {"--records", "200", "--meta"}));
  if (GetParam().RecordedBefore) {
    ASSERT_EQ(Verify({}).ExitCode, 0);
  }
  TFileOpenWatch watch({Path(kSdb)});
  TChildProcess program({BuiltProgram("quillverify"), "--db", FDb, "--all", "--jobs", "1", FRoot},
                        InFolder(FDir.Path().string(), {"QUILLVERIFY_TEST_WRITER_HOLD_MS=4000"}));
  ASSERT_TRUE(watch.WaitUntilLetGo(1));       // the worker has verified it and closed it
  ASSERT_TRUE(DamageMiddlePage(Path(kSdb)));  // verified sound, its outcome not stored yet
  const TProcessResult run = program.Wait();
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, "Verified: 1 OK: 1 Error: 0 Busy: 0 Aborted: 0 Skipped: 0\n");
  const auto record = Record(kSdb);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->Status, vsOK);
  EXPECT_TRUE(record->IsChanged);
  const TProcessResult scan =
      RunProcess({BuiltProgram("quillscan"), "--db", FDb, FRoot}, InFolder(FDir.Path().string()));
  EXPECT_EQ(ScanStatuses(scan)[kSdb], "Changed") << scan.Out;

  const TProcessResult again = Verify({});
  EXPECT_EQ(again.Out, std::string(kSdb) +
                           ": Error: libdb: DB_VERIFY_BAD (-30970): Database verification failed\n"
                           "Verified: 1 OK: 0 Error: 1 Busy: 0 Aborted: 0 Skipped: 0\n");
  EXPECT_FALSE(Record(kSdb)->IsChanged);
}

INSTANTIATE_TEST_SUITE_P(Runs, VerifyDamageTest,
                         ::testing::Values(TDamageCase{"FirstRun", false},
                                           TDamageCase{"AllRun", true}),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

TEST_F(VerifyHazardsTest, FifoAndSocketWithTileNamesAreErrorsAndTheRunGoesOn) {
  MakeCache();
  const std::string fifo = "z1/0/0/2.2.sdb";
  const std::string socketFile = "z1/0/0/3.3.sdb";
  std::filesystem::create_directories(std::filesystem::path(Path(fifo)).parent_path());
  ASSERT_EQ(mkfifo(Path(fifo).c_str(), 0644), 0);
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  ASSERT_LT(Path(socketFile).size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, Path(socketFile).c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  const TProcessResult run = Verify({"--jobs", "2"});
  close(listener);
  EXPECT_EQ(run.ExitCode, kExitDamageFound) << run.Err;
  for (const std::string& rel : {fifo, socketFile}) {
    EXPECT_NE(run.Err.find("quillverify: not a regular file, not verified: " + Path(rel) + "\n"),
              std::string::npos);
    EXPECT_NE(run.Out.find(std::string(rel) + ": Error: system: EINVAL (22): Invalid argument\n"),
              std::string::npos);
    const auto record = Record(rel);
    ASSERT_TRUE(record) << rel;
    EXPECT_EQ(record->Status, vsError);
    EXPECT_EQ(record->Result, -22);  // EINVAL
  }
  EXPECT_NE(run.Out.find("Verified: 7 OK: 4 Error: 3 Busy: 0 Aborted: 0 Skipped: 0\n"),
            std::string::npos);
}

TEST_F(VerifyHazardsTest, WorkerThatCrashesCostsOnlyItsFile) {
  MakeCache();
  const TProcessResult run =
      Verify({"--jobs", "2"}, {std::string("QUILLVERIFY_TEST_CRASH_ON=") + kTne});
  EXPECT_EQ(run.ExitCode, kExitDamageFound) << run.Err;
  EXPECT_EQ(run.Err, "quillverify: the worker verifying " + Path(kTne) +
                         " ended without an answer (signal 6)\n");
  EXPECT_NE(run.Out.find(std::string(kTne) + ": Error: the worker ended by SIGABRT (6): Aborted\n"),
            std::string::npos);
  EXPECT_NE(run.Out.find("Verified: 5 OK: 3 Error: 2 Busy: 0 Aborted: 0 Skipped: 0\n"),
            std::string::npos);
  const auto crashed = Record(kTne);
  ASSERT_TRUE(crashed);
  EXPECT_EQ(crashed->Status, vsError);
  EXPECT_EQ(crashed->Result, 2'000'000'006);  // the worker's end by signal 6
  EXPECT_FALSE(crashed->IsChanged);
  for (const char* rel : {kSdb, kSdbv, kTnev}) EXPECT_EQ(Record(rel)->Status, vsOK) << rel;
  EXPECT_EQ(Verify({}).Out, "Verified: 0 OK: 0 Error: 0 Busy: 0 Aborted: 0 Skipped: 5\n");
}

TEST_F(VerifyHazardsTest, RunsSideBySideOnOneDatabaseStoreEveryOutcome) {
  constexpr int kFiles = 120;
  const std::string second = FDir / "second/";
  MakeCopies(FRoot, kFiles);
  MakeCopies(second, kFiles);
  const std::string dir = FDir.Path().string();
  std::vector<std::unique_ptr<TempDir>> outputs;
  std::vector<std::unique_ptr<TChildProcess>> runs;
  for (const std::string& root : {FRoot, second, FRoot}) {
    outputs.push_back(std::make_unique<TempDir>());
    runs.push_back(std::make_unique<TChildProcess>(
        std::vector<std::string>{BuiltProgram("quillverify"), "--db", FDb, "--jobs", "3", root},
        InFolder(outputs.back()->Path().string())));
  }
  // quillscan opens only a database that is there.
  while (!std::filesystem::exists(FDb)) std::this_thread::sleep_for(1ms);
  outputs.push_back(std::make_unique<TempDir>());
  TChildProcess scan({BuiltProgram("quillscan"), "--db", FDb, FRoot},
                     InFolder(outputs.back()->Path().string()));
  for (auto& program : runs) {
    const TProcessResult run = program->Wait();
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
  }
  const TProcessResult scanned = scan.Wait();
  EXPECT_EQ(scanned.ExitCode, 0) << scanned.Err;
  EXPECT_EQ(RowCount(), 2 * kFiles);
  EXPECT_EQ(Query("SELECT COUNT(*) FROM FileInfo WHERE VerifyStatus = 1"),
            std::to_string(2 * kFiles));
  EXPECT_EQ(Query("SELECT COUNT(*) FROM CachePath"), "2");
}

TEST_F(VerifyHazardsTest, KillInTheMiddleLeavesASoundDatabaseAndTheNextRunCompletes) {
  constexpr int kFiles = 60;
  MakeCopies(FRoot, kFiles);
  {
    // 60 files at 200 ms on 2 workers: 6 s, far longer than it takes to see the first row.
    TChildProcess program({BuiltProgram("quillverify"), "--db", FDb, "--jobs", "2", FRoot},
                          InFolder(FDir.Path().string(), {"QUILLVERIFY_TEST_PAUSE_MS=200"}));
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (RowCount() < 1 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(20ms);
    }
    std::this_thread::sleep_for(100ms);
    program.Signal(SIGKILL);
    EXPECT_EQ(program.Wait().ExitCode, 128 + SIGKILL);
  }
  EXPECT_EQ(Query("PRAGMA integrity_check"), "ok");
  const int64_t stored = RowCount();
  EXPECT_GT(stored, 0);
  EXPECT_LT(stored, kFiles);
  const TProcessResult next = Verify({});
  EXPECT_EQ(next.ExitCode, 0) << next.Err;
  EXPECT_EQ(next.Out, "Verified: " + std::to_string(kFiles - stored) +
                          " OK: " + std::to_string(kFiles - stored) +
                          " Error: 0 Busy: 0 Aborted: 0 Skipped: " + std::to_string(stored) + "\n");
  EXPECT_EQ(RowCount(), kFiles);
  EXPECT_EQ(Query("PRAGMA integrity_check"), "ok");
}

// A standard output that is full or closed fails the run; a closed one is not taken by
// the trace file, which holds the trace alone.
TEST_F(VerifyHazardsTest, StandardOutputThatCannotBeWrittenFailsTheRunButTheOutcomesAreStored) {
  const std::pair<const char*, const char*> cases[] = {{"> /dev/full", "No space left on device"},
                                                       {">&-", "Bad file descriptor"}};
  for (const auto& [redirection, reason] : cases) {
    SCOPED_TRACE(redirection);
    TempDir dir;
    const std::string root = dir / "cache/";
    ASSERT_TRUE(MakeTileFile(root + kSdb));
    const std::string trace = dir / "trace.txt";
    const TProcessResult run =
        RunProcess({"/bin/sh", "-c", std::string("exec \"$0\" \"$@\" ") + redirection,
                    BuiltProgram("quillverify"), "--db", dir / "v.db3", "--trace", trace, root},
                   InFolder(dir.Path().string()));
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err,
              std::string("quillverify: cannot write to standard output: ") + reason + "\n");
    EXPECT_EQ(ReadFileText(trace).find("Verified:"), std::string::npos);
    TBerkeleyDBVerifyCache cache(dir / "v.db3");
    bool isChanged = false;
    TBerkeleyDBFileInfoRec info;
    ASSERT_TRUE(cache.Read(root + kSdb, isChanged, info));
    EXPECT_EQ(info.VerifyStatus, vsOK);
  }
}

// Past the file size limit the database cannot grow: the run fails with one line, as on
// a full disk, and is not ended by the signal.
TEST_F(VerifyHazardsTest, FileSizeLimitFailsTheRunWithOneLine) {
  MakeCache();
  const TProcessResult run = RunProcess({"/bin/sh", "-c", "ulimit -f 8; exec \"$0\" \"$@\"",
                                         BuiltProgram("quillverify"), "--db", FDb, FRoot},
                                        InFolder(FDir.Path().string()));
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err.rfind("quillverify: verification database unavailable: " + FDb + ": ", 0), 0u)
      << run.Err;
  EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
}

TEST_F(VerifyHazardsTest, DatabaseThatRefusesEveryWriteNamesEveryOutcome) {
  MakeCache();
  ASSERT_EQ(Verify({}).ExitCode, kExitDamageFound);  // makes the database
  sqlite3* locker = nullptr;
  ASSERT_EQ(sqlite3_open(FDb.c_str(), &locker), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(locker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  const TProcessResult run = Verify({"--all"});
  sqlite3_close(locker);
  EXPECT_EQ(run.ExitCode, 1);
  for (const std::string& rel : kAllFiles) {
    EXPECT_NE(
        run.Err.find("quillverify: cannot record the outcome of " + rel + ": database is locked"),
        std::string::npos)
        << run.Err;
  }
  EXPECT_NE(run.Out.find("Verified: 0 OK: 0 Error: 0 Busy: 0 Aborted: 0 Skipped: 0\n"),
            std::string::npos);
}

struct TLimitCase {
  const char* Name;
  const char* User;
  const char* ProcessLimit;
  const char* Jobs;
  const char* Error;
};

class VerifyLimitTest : public VerifyHazardsTest,
                        public ::testing::WithParamInterface<TLimitCase> {};

TEST_P(VerifyLimitTest, ProcessOrThreadTheSystemRefusesIsAClearError) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as a user of its own";
  const TLimitCase& c = GetParam();
  MakeCache();
  OpenToAll(FDir);
  const TProcessResult run = RunProcess(
      AsUser(c.User, {"/usr/bin/prlimit", std::string("--nproc=") + c.ProcessLimit, "--",
                      BuiltProgram("quillverify"), "--db", FDb, "--jobs", c.Jobs, FRoot}),
      InFolder(FDir.Path().string(),
               {"ASAN_OPTIONS=detect_leaks=0"}));  // the leak check needs a thread of its own
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err,
            std::string("quillverify: ") + c.Error + ": Resource temporarily unavailable\n");
  EXPECT_EQ(RowCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Limits, VerifyLimitTest,
                         ::testing::Values(TLimitCase{"Worker", "60998", "1", "2",
                                                      "cannot start a worker process"},
                                           TLimitCase{"WriterThread", "60999", "2", "1",
                                                      "cannot start the writer thread"}),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

TEST_F(VerifyHazardsTest, UnreadableFolderIsNamedTheRestVerifiedAndTheRunFails) {
  MakeCache();
  OpenToAll(FDir);
  chmod((FRoot + "z12").c_str(), 0);
  const TProcessResult run =
      RunProcess(AsUser("65534", {BuiltProgram("quillverify"), "--db", FDb, FRoot}),
                 InFolder(FDir.Path().string()));
  chmod((FRoot + "z12").c_str(), 0755);
  EXPECT_EQ(run.ExitCode, 1);
  // As nobody the run cannot see the open files of root's processes, and says so.
  EXPECT_EQ(run.Err, "quillverify: cannot read folder " + FRoot +
                         "z12: Permission denied\nquillverify: warning: the open files of other "
                         "users' processes cannot be read, so busy files of other users may be "
                         "missed\n");
  EXPECT_NE(run.Out.find("Verified: 3 OK: 2 Error: 1 Busy: 0 Aborted: 0 Skipped: 0\n"),
            std::string::npos);
  EXPECT_EQ(RowCount(), 3);
}

// A folder whose open or first read fails once (an I/O error injected there) is named and
// fails the run, as an unreadable one does; the rest is verified.
TEST_F(VerifyHazardsTest, FolderThatFailsOnceIsNamedTheRestVerifiedAndTheRunFails) {
  if (!HasStrace()) GTEST_SKIP() << "needs strace";
  MakeCache();
  for (const TStraceFault& fault : kFolderListingFaults) {
    SCOPED_TRACE(fault.Call);
    std::filesystem::remove(FDb);
    const TProcessResult run = RunProcess(
        UnderStrace(FRoot + "z13/", fault, {BuiltProgram("quillverify"), "--db", FDb, FRoot}),
        InFolder(FDir.Path().string(), {kStraceEnv}));
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(WithoutStraceNotes(run.Err),
              "quillverify: cannot read folder " + FRoot + "z13: Input/output error\n");
    EXPECT_EQ(run.Out, "Verified: 2 OK: 2 Error: 0 Busy: 0 Aborted: 0 Skipped: 0\n");
    EXPECT_EQ(RowCount(), 2);
  }
}

// A user other than root cannot read which files root's processes hold open: the run says
// once that busy files of other users may be missed, and verifies a file that a process
// of root holds open for writing, which it cannot see.
TEST_F(VerifyHazardsTest, RunThatCannotSeeOtherUsersOpenFilesSaysSoOnce) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to hold a file as another user";
  MakeCache();
  OpenToAll(FDir);
  const TFileHolder holder(Path(kSdb), THold::OpenWrite);
  ASSERT_TRUE(holder.Holding());
  const TProcessResult run =
      RunProcess(AsUser("65534", {BuiltProgram("quillverify"), "--db", FDb, FRoot}),
                 InFolder(FDir.Path().string()));
  EXPECT_EQ(run.ExitCode, kExitDamageFound) << run.Err;
  EXPECT_EQ(run.Err,
            "quillverify: warning: the open files of other users' processes cannot be read, so "
            "busy files of other users may be missed\n");
  EXPECT_EQ(Record(kSdb)->Status, vsOK);
}

// Makes the folders ANames one inside the other below AParent, by descriptor, so that
// the path may grow past the system's limit; returns the deepest one's descriptor.
int MakeFolderChain(const std::string& AParent, const std::vector<std::string>& ANames) {
  int fd = open(AParent.c_str(), O_RDONLY | O_DIRECTORY);
  for (const std::string& name : ANames) {
    mkdirat(fd, name.c_str(), 0755);
    const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    close(fd);
    fd = next;
  }
  return fd;
}

TEST_F(VerifyHazardsTest, PathsPastTheSystemLimitAreNamedAndTheRunFails) {
  MakeCache();
  // Folders whose path comes just under the limit, a tile file in the deepest whose
  // path does not, and a folder there whose path does not either.
  std::vector<std::string> chain;
  std::string deep = FRoot;
  while (deep.size() + 201 < PATH_MAX - 40) {
    chain.push_back(std::string(200, 'f'));
    deep += chain.back() + "/";
  }
  const int fd = MakeFolderChain(FRoot, chain);
  const std::string tile = std::string(60, '0') + "1." + std::string(60, '0') + "1.sdb";
  close(openat(fd, tile.c_str(), O_WRONLY | O_CREAT, 0644));
  mkdirat(fd, std::string(100, 'g').c_str(), 0755);
  close(fd);
  const TProcessResult run = Verify({});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(run.Err.find("quillverify: cannot read file " + deep + tile + ": File name too long\n"),
            std::string::npos)
      << run.Err;
  EXPECT_NE(run.Err.find("quillverify: cannot read folder " + deep + std::string(100, 'g') +
                         ": File name too long\n"),
            std::string::npos)
      << run.Err;
  EXPECT_NE(run.Out.find("Verified: 5 OK: 4 Error: 1 Busy: 0 Aborted: 0 Skipped: 0\n"),
            std::string::npos);
}

}  // namespace
