// The real quillverify on a real cache of tile databases and a real verification
// database; quillscan reads what it recorded.
#include "CaseName.h"
#include "FileHolder.h"
#include "FileOpenWatch.h"
#include "VerifyProgramFixture.h"
#include "u_StrUtils.h"

namespace {

// One run over the whole fixture cache, read back through the records, the trace file and
// quillscan. MakeCache gives four sound files and one damaged one, so the run ends with
// kExitDamageFound although it worked as it should.
TEST_F(VerifyProgramTest, RecordsEveryOutcomeThatQuillscanThenShows) {
  MakeCache();
  const TProcessResult run = Verify({"--jobs", "3", "--trace", FDir / "trace.txt"});
  ASSERT_EQ(run.ExitCode, kExitDamageFound) << run.Err;
  EXPECT_EQ(run.Out, std::string(kDamaged) +
                         ": Error: libdb: DB_VERIFY_BAD (-30970): Database verification failed\n"
                         "Verified: 5 OK: 4 Error: 1 Busy: 0 Aborted: 0 Skipped: 0\n");
  EXPECT_EQ(run.Err, "");
  for (const char* rel : {kSdb, kSdbv, kTne, kTnev}) {
    const auto record = Record(rel);
    ASSERT_TRUE(record) << rel;
    EXPECT_EQ(record->Status, vsOK) << rel;
    EXPECT_EQ(record->Result, 0) << rel;
    EXPECT_FALSE(record->IsChanged) << rel;
  }
  const auto damaged = Record(kDamaged);
  ASSERT_TRUE(damaged);
  EXPECT_EQ(damaged->Status, vsError);
  EXPECT_EQ(damaged->Result, -30970);
  EXPECT_EQ(RowCount(), 5);
  const std::string trace = ReadFileText(FDir / "trace.txt");
  EXPECT_NE(trace.find(">> VerifyCache.Add: " + Path(kTnev) + "\r\n\r\n"), std::string::npos);

  const TProcessResult scan =
      RunProcess({BuiltProgram("quillscan"), "--db", FDb, FRoot}, InFolder(FDir.Path().string()));
  ASSERT_EQ(scan.ExitCode, 0) << scan.Err;
  // quillscan also lists z12/old.bad, with None since it has no record, but not cache/notes.txt.
  // The maps are compared whole, so an extra or a missing row fails the test.
  const std::map<std::string, std::string> expected = {
      {kSdb, "OK"},  {kSdbv, "OK"},       {kTne, "OK"},
      {kTnev, "OK"}, {kDamaged, "Error"}, {"z12/old.bad", "None"}};
  EXPECT_EQ(ScanStatuses(scan), expected) << scan.Out;
}

// An I/O error opening db_verify.sql (injected there alone) fails the run, naming the file
// and the error: no database is made without the session settings it asks for.
TEST_F(VerifyProgramTest, SessionFileThatCannotBeOpenedFailsTheRun) {
  if (RunProcess({"sh", "-c", "command -v strace"}).ExitCode != 0) GTEST_SKIP() << "needs strace";
  MakeCache();
  FDir.Write("db_verify.sql", "PRAGMA main.journal_mode=WAL\n");
  // -P narrows the tracing to calls on db_verify.sql, and the injection hits openat alone, so the
  // program's other files open as usual. The bare name works because the run's working folder is
  // the one the file was written to.
  const TProcessResult run = RunProcess(
      {"strace", "-f", "-qq", "-o", "/dev/null", "-P", "db_verify.sql", "-e", "trace=openat", "-e",
       "inject=openat:error=EIO", BuiltProgram("quillverify"), "--db", FDb, FRoot},
      // The sanitizer's leak check cannot run under strace.
      InFolder(FDir.Path().string(), {"ASAN_OPTIONS=detect_leaks=0"}));
  EXPECT_EQ(run.ExitCode, 1);
  // strace says first where it found the path.
  EXPECT_EQ(run.Err.substr(run.Err.find('\n') + 1),
            "quillverify: verification database unavailable: " + FDb +
                ": db_verify.sql cannot be read: Input/output error\n");
  // Query returns an empty string when the database cannot be opened or read, so "0" says more:
  // there is a file, it opens, and its schema is empty.
  EXPECT_EQ(Query("SELECT count(*) FROM sqlite_master;"), "0");
}

TEST_F(VerifyProgramTest, SecondRunVerifiesNothingAndAllVerifiesAgainInPlace) {
  MakeCache();
  ASSERT_EQ(Verify({}).ExitCode, kExitDamageFound);
  const auto ids = IDs();
  // The first run recorded the damaged file as Error. This one skips it with the others and ends
  // with 0, as the exit status speaks of the files verified in that run and not of older records.
  const TProcessResult second = Verify({});
  EXPECT_EQ(second.ExitCode, 0) << second.Err;
  EXPECT_EQ(second.Out, "Verified: 0 OK: 0 Error: 0 Busy: 0 Aborted: 0 Skipped: 5\n");
  const TProcessResult all = Verify({"--all", "--jobs", "1"});
  EXPECT_EQ(all.ExitCode, kExitDamageFound) << all.Err;
  EXPECT_NE(all.Out.find("Verified: 5 OK: 4 Error: 1 Busy: 0 Aborted: 0 Skipped: 0\n"),
            std::string::npos);
  // Equal IDs show that --all updated the five rows; deleting and inserting them could leave the
  // count at 5 as well.
  EXPECT_EQ(IDs(), ids);
  EXPECT_EQ(RowCount(), 5);
}

TEST_F(VerifyProgramTest, RewrittenFileIsVerifiedAgainAndItsRecordUpdated) {
  MakeCache();
  ASSERT_EQ(Verify({}).ExitCode, kExitDamageFound);
  const auto before = Record(kDamaged);
  ASSERT_TRUE(before);
  ASSERT_TRUE(MakeTileFile(Path(kDamaged), {"--records", "20", "--meta"}));
  // No run comes between the rewrite and this read: the stored record is held against the file as
  // it now is, and the difference shows as IsChanged. The next run then takes up this file without
  // --all and skips the other four.
  const auto rewritten = Record(kDamaged);
  ASSERT_TRUE(rewritten);
  ASSERT_TRUE(rewritten->IsChanged);

  const TProcessResult run = Verify({});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, "Verified: 1 OK: 1 Error: 0 Busy: 0 Aborted: 0 Skipped: 4\n");
  const auto after = Record(kDamaged);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->ID, before->ID);
  EXPECT_EQ(after->Status, vsOK);
  EXPECT_EQ(after->Result, 0);
  EXPECT_FALSE(after->IsChanged);
  EXPECT_EQ(after->Size, static_cast<int64_t>(std::filesystem::file_size(Path(kDamaged))));
  EXPECT_NE(after->Size, before->Size);
  EXPECT_EQ(RowCount(), 5);
}

// A tile file, or a folder inside the cache, is verified alone: the cache root is found
// from the layout, the files are named relative to it, and their records are the ones a
// run on the whole cache finds.
TEST_F(VerifyProgramTest, ATileFileOrAFolderInsideTheCacheIsVerifiedAlone) {
  MakeCache();
  // Called directly because Verify() adds the whole cache root to every call.
  const TProcessResult file = RunProcess({BuiltProgram("quillverify"), "--db", FDb, Path(kDamaged)},
                                         InFolder(FDir.Path().string()));
  EXPECT_EQ(file.ExitCode, kExitDamageFound) << file.Err;
  EXPECT_EQ(file.Out.rfind(std::string(kDamaged) + ": Error: libdb: ", 0), 0u) << file.Out;
  EXPECT_NE(file.Out.find("\nVerified: 1 OK: 0 Error: 1 Busy: 0 Aborted: 0 Skipped: 0\n"),
            std::string::npos)
      << file.Out;
  // The counts build up: 1 row from the file and 2 more from z12/ make 3, and the run on the whole
  // cache skips these 3 and verifies the other 2. It would verify more if the earlier runs had
  // recorded their files under another root.
  EXPECT_EQ(RowCount(), 1);
  const TProcessResult folder = RunProcess({BuiltProgram("quillverify"), "--db", FDb, Path("z12/")},
                                           InFolder(FDir.Path().string()));
  EXPECT_EQ(folder.ExitCode, kExitOk) << folder.Err;
  EXPECT_EQ(folder.Out, "Verified: 2 OK: 2 Error: 0 Busy: 0 Aborted: 0 Skipped: 0\n");
  EXPECT_EQ(RowCount(), 3);
  const TProcessResult all = Verify({});
  EXPECT_EQ(all.ExitCode, kExitOk) << all.Err;
  EXPECT_EQ(all.Out, "Verified: 2 OK: 2 Error: 0 Busy: 0 Aborted: 0 Skipped: 3\n");
  EXPECT_EQ(RowCount(), 5);
}

class VerifyBusyProgramTest : public VerifyProgramTest,
                              public ::testing::WithParamInterface<THold> {};

// A lock is seen by the worker, a file open for writing by the main process.
TEST_P(VerifyBusyProgramTest, FileIsBusyUntilItIsFree) {
  MakeCache();
  {
    // The inner block ends the hold: the holder is destroyed at its closing brace, before the
    // second run, which must find the file free.
    TFileHolder holder(Path(kSdbv), GetParam());
    ASSERT_TRUE(holder.Holding());
    const TProcessResult run = Verify({});
    // The damaged file of the cache brings this status. A busy file alone leaves it at 0, as the
    // test of the removed file shows.
    EXPECT_EQ(run.ExitCode, kExitDamageFound) << run.Err;
    EXPECT_NE(run.Out.find(std::string(kSdbv) +
                           ": Busy: in use by another process, or changed while it was verified\n"),
              std::string::npos);
    EXPECT_NE(run.Out.find("Verified: 5 OK: 3 Error: 1 Busy: 1 Aborted: 0 Skipped: 0\n"),
              std::string::npos);
  }
  const auto busy = Record(kSdbv);
  ASSERT_TRUE(busy);
  EXPECT_EQ(busy->Status, vsBusy);

  // Without --all the run takes up the busy file again, while the damaged one, recorded as Error
  // and unchanged since, is among the 4 skipped.
  const TProcessResult again = Verify({});
  EXPECT_EQ(again.ExitCode, 0) << again.Err;
  EXPECT_EQ(again.Out, "Verified: 1 OK: 1 Error: 0 Busy: 0 Aborted: 0 Skipped: 4\n");
  const auto free = Record(kSdbv);
  ASSERT_TRUE(free);
  EXPECT_EQ(free->Status, vsOK);
  EXPECT_EQ(free->ID, busy->ID);
}

INSTANTIATE_TEST_SUITE_P(Holds, VerifyBusyProgramTest,
                         ::testing::Values(THold::WriteLock, THold::OpenWrite),
                         [](const auto& AInfo) {
                           return AInfo.param == THold::WriteLock ? "WriteLock" : "OpenWrite";
                         });

TEST_F(VerifyProgramTest, InterruptedRunRecordsAbortedAndTheNextRunVerifiesThose) {
  MakeCache();
  {
    std::vector<std::string> files;
    for (const std::string& rel : kAllFiles) files.push_back(Path(rel));
    // Set up before the program starts, so that no open is missed. All five files are watched
    // because the test does not assume which two the workers take first.
    TFileOpenWatch watch(files);
    TChildProcess program({BuiltProgram("quillverify"), "--db", FDb, "--jobs", "2", FRoot},
                          InFolder(FDir.Path().string(), {"QUILLVERIFY_TEST_PAUSE_MS=60000"}));
    ASSERT_TRUE(watch.WaitUntilOpened(2));  // both workers have a file open and wait in the hook
    const auto interrupted = std::chrono::steady_clock::now();
    program.Signal(SIGINT);
    const TProcessResult run = program.Wait();
    // The workers are ended at once, not waited for (they would wait a minute in the hook).
    EXPECT_LT(std::chrono::steady_clock::now() - interrupted, 30s);
    // 130 is 128 plus 2, the number of SIGINT, the shell's convention for an end by a signal.
    EXPECT_EQ(run.ExitCode, 130) << run.Err;
    EXPECT_EQ(run.Out, "Verified: 2 OK: 0 Error: 0 Busy: 0 Aborted: 2 Skipped: 0\n");
  }
  // Two workers held one file each, so two files have an Aborted record; the other three have
  // none, and Record returns nothing for them. The IDs are kept to be compared after the next run.
  std::map<std::string, int64_t> aborted;
  for (const std::string& rel : kAllFiles) {
    if (const auto record = Record(rel)) {
      EXPECT_EQ(record->Status, vsAborted) << rel;
      aborted[rel] = record->ID;
    }
  }
  EXPECT_EQ(aborted.size(), 2u);

  const TProcessResult next = Verify({});
  EXPECT_EQ(next.ExitCode, kExitDamageFound) << next.Err;
  // 5 is the 2 aborted files and the 3 that were never begun: an Aborted record is no reason to
  // skip a file.
  EXPECT_NE(next.Out.find("Verified: 5 OK: 4 Error: 1 Busy: 0 Aborted: 0 Skipped: 0\n"),
            std::string::npos);
  for (const auto& [rel, id] : aborted) EXPECT_EQ(Record(rel)->ID, id) << rel;
  EXPECT_EQ(RowCount(), 5);
}

TEST_F(VerifyProgramTest, FileRemovedWhileItIsVerifiedIsRecordedBusyAsItWas) {
  const std::string rel = "z2/0/0/1.1.sdb";
  ASSERT_TRUE(MakeTileFile(Path(rel)));
  // Taken now because the file is gone by the time the record is read; the record must hold the
  // size the file had before it was removed.
  const auto size = static_cast<int64_t>(std::filesystem::file_size(Path(rel)));
  TFileOpenWatch watch({Path(rel)});
  TChildProcess program({BuiltProgram("quillverify"), "--db", FDb, "--jobs", "1", FRoot},
                        InFolder(FDir.Path().string(), {"QUILLVERIFY_TEST_PAUSE_MS=5000"}));
  ASSERT_TRUE(watch.WaitUntilOpened(1));  // the worker has opened it and waits in the hook
  std::filesystem::remove(Path(rel));     // gone while it is verified
  const TProcessResult run = program.Wait();
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, std::string(rel) +
                         ": Busy: in use by another process, or changed while it was verified\n"
                         "Verified: 1 OK: 0 Error: 0 Busy: 1 Aborted: 0 Skipped: 0\n");
  const auto record = Record(rel);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->Status, vsBusy);
  EXPECT_EQ(record->Size, size);
  EXPECT_TRUE(record->IsChanged);
}

TEST_F(VerifyProgramTest, DeepCountsTheRecordsThatFailTheChecks) {
  const std::string sdb = "z5/0/0/1.1.sdb";
  const std::string tne = "z5/0/0/1.2.tne";
  ASSERT_TRUE(MakeTileFile(Path(sdb), {"--records", "100", "--meta", "--bad-checksums", "1,2"}));
  ASSERT_TRUE(MakeTileFile(Path(tne), {"--records", "100", "--meta", "--bad-checksums", "1"}));
  const TProcessResult plain = Verify({});
  EXPECT_EQ(plain.Out, "Verified: 2 OK: 2 Error: 0 Busy: 0 Aborted: 0 Skipped: 0\n");
  // --all is needed, since the plain run has left both files with an OK record and they would be
  // skipped.
  const TProcessResult deep = Verify({"--deep", "--all"});
  EXPECT_EQ(deep.ExitCode, kExitDamageFound) << deep.Err;
  EXPECT_EQ(deep.Out, std::string(sdb) +
                          ": Error: 2 bad records\n"
                          "Verified: 2 OK: 1 Error: 1 Busy: 0 Aborted: 0 Skipped: 0\n");
  // A count of bad records is stored as 1,000,000,000 plus the count, here 2, which keeps it apart
  // from the library's negative codes and from the 0 of a sound file.
  EXPECT_EQ(Record(sdb)->Result, 1'000'000'002);  // two bad records
  // The .tne file stays OK although it too was made with a bad checksum: --deep does not count
  // that as a bad record in this format.
  EXPECT_EQ(Record(tne)->Status, vsOK);
}

TEST_F(VerifyProgramTest, FileOutsideTheLayoutIsNamedAndSkipped) {
  // loose.sdb lies right under the root, without folders such as z2/0/0/ above it. It is named on
  // standard error and counted as Skipped, yet the run still ends with 0.
  ASSERT_TRUE(MakeTileFile(Path("loose.sdb")));
  ASSERT_TRUE(MakeTileFile(Path("z2/0/0/1.1.sdb")));
  const TProcessResult run = Verify({});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Err,
            "quillverify: not in the cache layout, not recorded: " + Path("loose.sdb") + "\n");
  EXPECT_EQ(run.Out, "Verified: 1 OK: 1 Error: 0 Busy: 0 Aborted: 0 Skipped: 1\n");
}

// One call of the program and how it must end. An argument that starts with @ stands for a path in
// the test's own folder, which is not known when the table is built.
struct TCallCase {
  const char* Name;
  std::vector<std::string> Args;
  int ExitCode;
  const char* ErrStart;  // "" for a call that writes to standard output
};

class VerifyProgramCallTest : public ::testing::TestWithParam<TCallCase> {};

TEST_P(VerifyProgramCallTest, EndsWithOneClearLine) {
  const TCallCase& c = GetParam();
  TempDir dir;
  dir.Write("cache/z1/0/0/1.1.sdb", "x");
  dir.Write("cache/notes.txt", "not a tile file");
  std::vector<std::string> args = {BuiltProgram("quillverify")};
  // Looking for @ at position 0 alone tests the start of the argument: @cache/notes.txt becomes
  // cache/notes.txt in the test's folder, while --jobs and 0 pass through unchanged.
  for (const std::string& arg : c.Args)
    args.push_back(arg.rfind("@", 0) == 0 ? dir / arg.substr(1) : arg);
  const TProcessResult run = RunProcess(args, InFolder(dir.Path().string()));
  EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Err;
  if (*c.ErrStart == '\0') {
    EXPECT_EQ(run.Err, "");
    EXPECT_FALSE(run.Out.empty());
  } else {
    EXPECT_EQ(run.Err.rfind(c.ErrStart, 0), 0u) << run.Err;
    EXPECT_EQ(run.Out, "");
  }
  // Refused calls must leave no database behind, and neither may --help and --version. The path
  // covers both the cases that name this file and those that would use the default name in the
  // working folder.
  EXPECT_FALSE(std::filesystem::exists(dir / "db_verify.db3"));
}

// Exit code 2 is for a command line that is wrong in itself, 1 for a well-formed one that names
// something the program cannot use. Texts that end with a line break fix the whole first line; the
// others stop earlier and are compared as a prefix.
INSTANTIATE_TEST_SUITE_P(
    Calls, VerifyProgramCallTest,
    ::testing::Values(
        TCallCase{"Help", {"--help"}, 0, ""}, TCallCase{"Version", {"--version"}, 0, ""},
        TCallCase{"NoRoot", {}, 2, "quillverify: no cache root given\n"},
        TCallCase{
            "UnknownOption", {"--fast", "@cache"}, 2, "quillverify: unknown option: --fast\n"},
        TCallCase{"BadJobs", {"--jobs", "0", "@cache"}, 2, "quillverify: --jobs needs a number"},
        TCallCase{"MissingRoot",
                  {"--db", "@db_verify.db3", "@nowhere"},
                  1,
                  "quillverify: [EInOutError] cache root not found: "},
        TCallCase{"RootIsAFile",
                  {"--db", "@db_verify.db3", "@cache/notes.txt"},
                  1,
                  "quillverify: [EInOutError] cache root not found: "},
        TCallCase{"DatabaseUnavailable",
                  {"--db", "@no/such/folder/v.db3", "@cache"},
                  1,
                  "quillverify: verification database unavailable: "},
        TCallCase{"TraceNotWritable",
                  {"--db", "@db_verify.db3", "--trace", "@no/such/t.txt", "@cache"},
                  1,
                  "quillverify: cannot open the trace file: "},
        TCallCase{"ReportNotWritable",
                  {"--db", "@db_verify.db3", "--report", "@no/such/r.csv", "@cache"},
                  1,
                  "quillverify: [EInOutError] cannot write the report "},
        TCallCase{"ReportIsATileFile",
                  {"--db", "@db_verify.db3", "--report", "@cache/z1/0/0/1.1.sdb", "@cache"},
                  1,
                  "quillverify: the report file is a tile file: "}),
    TCaseName());

// Opening the trace file truncates it: one that is the database, by whichever name, or a
// tile file is refused before anything is opened, and left as it was.
TEST_F(VerifyProgramTest, TraceFileThatIsTheDatabaseOrATileFileIsRefused) {
  MakeCache();
  ASSERT_EQ(Verify({}).ExitCode, kExitDamageFound);
  FDir.Write("cache/z12/old.bad", "the original of a repaired file");
  std::filesystem::create_symlink(FDb, FDir / "db-link");
  // A hard link has no target to resolve, so comparing resolved paths would miss it; the device
  // and inode number are what it shares with the database.
  std::filesystem::create_hard_link(FDb, FDir / "db-hard");
  std::filesystem::create_symlink(Path(kSdb), FDir / "trace.txt");
  const std::string database = "quillverify: the trace file is the verification database: ";
  const std::string tile = "quillverify: the trace file is a tile file: ";
  // trace.txt has a plain name but leads to a tile file. old.bad counts as a tile file too, though
  // its extension is none of the four. Each message must end with the path as it was given, not
  // with a link's target.
  const std::pair<std::string, std::string> cases[] = {
      {FDb, database},     {FDir / "db-link", database}, {FDir / "db-hard", database},
      {Path(kTnev), tile}, {FDir / "trace.txt", tile},   {Path("z12/old.bad"), tile}};
  std::map<std::string, std::string> before;
  for (const std::string& file : {FDb, Path(kSdb), Path(kTnev), Path("z12/old.bad")})
    before[file] = ReadFileText(file);
  for (const auto& [trace, error] : cases) {
    SCOPED_TRACE(trace);
    const TProcessResult run = Verify({"--all", "--trace", trace});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, error + trace + "\n");
    EXPECT_EQ(run.Out, "");
  }
  for (const auto& [file, bytes] : before) EXPECT_EQ(ReadFileText(file), bytes) << file;
  EXPECT_EQ(RowCount(), 5);
}

struct TSharedRootCase {
  // Name does more than label the case: the test picks its expected texts by it, so a renamed case
  // needs the same change there.
  const char* Name;
  const char* First;   // verified first, without a warning
  const char* Second;  // then warned about
};

class VerifySharedRootTest : public VerifyProgramTest,
                             public ::testing::WithParamInterface<TSharedRootCase> {};

TEST_P(VerifySharedRootTest, RootsTheDatabaseTakesForOneAreWarnedAbout) {
  const TSharedRootCase& c = GetParam();
  for (const char* root : {c.First, c.Second})
    ASSERT_TRUE(MakeTileFile(FDir / (std::string(root) + "z2/0/0/1.1.sdb")));
  const TProcessResult first = RunProcess(
      {BuiltProgram("quillverify"), "--db", FDb, FDir / c.First}, InFolder(FDir.Path().string()));
  EXPECT_EQ(first.ExitCode, 0);
  // In the LeadingZeros case the second warning names the first root in lower case, the whole path
  // with it, test folder included; in the LetterCase case the root appears as it was given.
  const std::string stored =
      std::string(c.Name) == "LeadingZeros" ? LowerCase(FDir / c.First) : FDir / c.First;
  // The database is still new at this point, so the warning for maps/ comes from the folder Maps/
  // that is already on disk. cache1/ with cache01/ beside it brings no warning yet.
  EXPECT_EQ(first.Err, c.Name == std::string("LetterCase")
                           ? "quillverify: warning: cache root " + (FDir / c.First) +
                                 " shares its records with " + (FDir / c.Second) +
                                 " in the verification database (roots that differ only in " +
                                 "letter case or leading zeros are one)\n"
                           : "");
  const TProcessResult second = RunProcess(
      {BuiltProgram("quillverify"), "--db", FDb, FDir / c.Second}, InFolder(FDir.Path().string()));
  EXPECT_EQ(second.ExitCode, 0);
  EXPECT_EQ(
      second.Err,
      "quillverify: warning: cache root " + (FDir / c.Second) + " shares its records with " +
          stored +
          " in the verification database (roots that differ only in letter case or leading zeros "
          "are one)\n");
  // Both runs went to one root row: cache1/ and cache01/ share it, as do maps/ and Maps/.
  EXPECT_EQ(Query("SELECT COUNT(*) FROM CachePath"), "1");
}

INSTANTIATE_TEST_SUITE_P(Roots, VerifySharedRootTest,
                         ::testing::Values(TSharedRootCase{"LeadingZeros", "cache1/", "cache01/"},
                                           TSharedRootCase{"LetterCase", "maps/", "Maps/"}),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

}  // namespace
