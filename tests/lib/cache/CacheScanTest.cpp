/*
 * Runs the cache scan over real small files in a temporary folder, with a verify cache and a host
 * that stand in for the database and the window. The cache answers from a table and can be told to
 * fail, throw or delete a file; the host hands that cache to the scan and records rows and calls
 * in their order. The tests set up both, run the scan and then compare the totals, the rows and
 * the recorded calls. Files are visited in no order the tests rely on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "TempDir.h"
#include "u_CacheScan.h"

namespace {

// A verify cache that answers from a table keyed by the full path.
class TTableVerifyCache : public IBerkeleyDBVerifyCache {
 public:
  // Status is a plain byte, so that a record can also hold a number that the tests use as an
  // unknown status, such as 7.
  struct TAnswer {
    bool IsChanged = false;
    uint8_t Status = vsOK;
    int64_t Time = 133000000000000000;  // a file time
  };
  std::map<std::string, TAnswer> Records;
  // When false, Read finds nothing even for a file that has a record.
  bool Available = true;
  // Every lookup is noted, those that fail or throw too.
  std::vector<std::string> ReadNames;
  std::string DeleteOnRead;  // a file that vanishes while it is being read
  std::string ThrowOnRead;
  std::map<std::string, std::string> FailOnRead;  // file: the message of its failed lookup
  // Set only by a failed lookup and cleared by the next one.
  std::string Error;

  // The writing calls change nothing; what the cache answers comes from Records alone.
  int64_t Add(const std::string&, TBerkeleyDBVerifyStatus, int32_t) override { return 0; }
  bool Delete(int64_t) override { return false; }
  // False has two meanings, told apart by LastError: a failed lookup leaves a message, a file
  // without a record leaves it empty. The name is noted before anything can fail, so ReadNames
  // also shows the lookup that threw.
  bool Read(const std::string& AFileName, bool& AIsChanged,
            TBerkeleyDBFileInfoRec& AFileInfo) override {
    ReadNames.push_back(AFileName);
    Error.clear();
    if (AFileName == ThrowOnRead) throw std::runtime_error("read failed");
    if (const auto failed = FailOnRead.find(AFileName); failed != FailOnRead.end()) {
      Error = failed->second;
      return false;
    }
    // The file goes away but its record is still returned, as if it vanished between the scan's
    // query and the answer.
    if (AFileName == DeleteOnRead) std::filesystem::remove(AFileName);
    const auto it = Records.find(AFileName);
    if (!Available || it == Records.end()) return false;
    AIsChanged = it->second.IsChanged;
    AFileInfo.VerifyStatus = static_cast<TBerkeleyDBVerifyStatus>(it->second.Status);
    AFileInfo.VerifyTime = FileTimeToLocalDateTime(it->second.Time);
    return true;
  }
  // Uses Read, so the planned failures work for both ways of asking. Records.at cannot throw here,
  // because Read returns true only for a file in the table. The time is handed on as the raw file
  // time, where Read gives a local date.
  bool ReadWithStatus(const std::string& AFileName, const TFileStatus*, bool& AIsChanged,
                      TBerkeleyDBFileOutcomeRec& AOutcome) override {
    TBerkeleyDBFileInfoRec info;
    if (!Read(AFileName, AIsChanged, info)) return false;
    AOutcome = {info.ID, info.VerifyStatus, info.VerifyResult, Records.at(AFileName).Time};
    return true;
  }
  bool Update(int64_t, TBerkeleyDBVerifyStatus, int32_t) override { return false; }
  bool UpdateFull(int64_t, const std::string&, TBerkeleyDBVerifyStatus, int32_t) override {
    return false;
  }
  bool IsAvailable() override { return Available; }
  std::string LastError() override { return Error; }
};

// A host that records what the scan asks of it.
class TRecordingHost : public ICacheScanHost {
 public:
  std::string Root;
  bool ShowOk = true, ShowUnk = true;
  bool IgnoreUnavailable = true;
  int StopAfterMessages = -1;  // BeforeFile answers false after this many calls
  // The test and the scan share this object, so a test can prepare the answers before the run and
  // look at the lookups after it.
  std::shared_ptr<TTableVerifyCache> Cache = std::make_shared<TTableVerifyCache>();
  std::vector<TTreeNodeRec> Rows;
  std::vector<std::string> Calls;
  // Stays empty when the scan ends before it asks for a cache.
  std::string CacheFileName;
  // Counts calls of BeforeFile only while a limit is set, and is not reset between runs.
  int Messages = 0;

  std::string GetRootText() override { return Root; }
  bool GetShowOk() override { return ShowOk; }
  bool GetShowUnk() override { return ShowUnk; }
  void ListClear() override { Calls.push_back("clear"); }
  void ListSetEnabled(bool AEnabled) override { Calls.push_back(AEnabled ? "enable" : "disable"); }
  void ListBeginUpdate() override { Calls.push_back("begin"); }
  void ListEndUpdate() override { Calls.push_back("end"); }
  void ListAddRow(TTreeNodeRec&& ARow) override { Rows.push_back(std::move(ARow)); }
  void ProgressStart() override { Calls.push_back("start"); }
  void ProgressStop() override { Calls.push_back("stop"); }
  void ProgressRefresh() override { Calls.push_back("refresh"); }
  // With a limit of 1 the first call compares 0 < 1 and goes on, the second 1 < 1 and stops. A
  // negative limit never stops and leaves the counter alone.
  bool BeforeFile() override { return StopAfterMessages < 0 || Messages++ < StopAfterMessages; }
  void ShowError(const std::string& AText) override { Calls.push_back("error: " + AText); }
  bool AskAbortIgnore(const std::string& AText) override {
    Calls.push_back("ask: " + AText);
    return IgnoreUnavailable;
  }
  IBerkeleyDBVerifyCachePtr CreateVerifyCache(const std::string& AFileName) override {
    CacheFileName = AFileName;
    return Cache;
  }

  // Rows are looked up by name because their order is left open. Of two rows with one name the
  // later would win, so duplicates show only in the size of Rows.
  std::map<std::string, TTreeNodeRec> RowsByName() const {
    std::map<std::string, TTreeNodeRec> rows;
    for (const auto& r : Rows) rows[r.FileName] = r;
    return rows;
  }
};

// The closing calls undo the opening ones in reverse: "end" for "begin", "enable" for "disable",
// "stop" for "start". The refresh comes last, and only after a scan that ran to its end.
const std::vector<std::string> kNormalCalls = {"start", "clear",  "disable", "begin",
                                               "end",   "enable", "stop",    "refresh"};

// One file of every bucket: its relative name, its record (if any) and its size.
struct TBucketCase {
  const char* Name;
  bool Recorded;
  TTableVerifyCache::TAnswer Answer;
  // Exactly one of the three is set for each file below.
  bool ShownIfOk, ShownIfUnk, ShownAlways;
};

// A changed file with an OK record and an aborted check are shown with the unknown files, not with
// the OK or failed ones. The file 1.7 has a record whose status is vsNone and is shown always,
// while 1.2 has no record and depends on the option. The upper-case names show that extensions
// match in either case.
const TBucketCase kBuckets[] = {
    {"z2/0/0/1.1.sdb", true, {false, vsOK}, true, false, false},
    {"z2/0/0/1.2.sdbv", false, {}, false, true, false},
    {"z2/0/0/1.3.tne", true, {true, vsOK}, false, true, false},
    {"z2/0/0/1.4.tnev", true, {false, vsAborted}, false, true, false},
    {"z2/0/0/1.5.SDB", true, {false, vsError}, false, false, true},
    {"z2/0/0/1.6.sdb", true, {false, vsBusy}, false, false, true},
    {"z2/0/0/1.7.sdb", true, {false, vsNone}, false, false, true},
    {"z2/0/0/1.8.sdb", true, {false, 7}, false, false, true},
    {"z2/0/0/1.9.sdb.BAD", false, {}, false, true, false},
};

class CacheScan : public ::testing::Test {
 protected:
  // The files are 1 to 9 bytes long in the order of the table, so a size taken from the wrong file
  // shows. Records are keyed by the full path that Write returns, the name the scan asks with.
  void SetUp() override {
    int64_t size = 1;
    for (const auto& c : kBuckets) {
      const std::string path = Dir.Write(c.Name, std::string(static_cast<size_t>(size), 'x'));
      Sizes[c.Name] = size++;
      if (c.Recorded) Host.Cache->Records[path] = c.Answer;
    }
    // These two have no tile extension and must appear in no count.
    Dir.Write("z2/0/0/readme.txt");
    Dir.Write("z2/0/0/1.10.sdbx");
    Host.Root = Dir.Path().string();
  }

  TempDir Dir;
  TRecordingHost Host;
  TStatRec Stat;
  std::map<std::string, int64_t> Sizes;
};

TEST_F(CacheScan, CountsEveryBucketAndShowsRowsByTheOptions) {
  for (const bool showOk : {true, false}) {
    for (const bool showUnk : {true, false}) {
      Host.ShowOk = showOk, Host.ShowUnk = showUnk;
      Host.Rows.clear();
      // A leftover from an earlier run; the scan has to start its totals afresh.
      Stat.FCountTotal = 99;
      RunCacheScan(Host, Stat);
      EXPECT_EQ(Stat.FCountTotal, 9);
      // The parts need not add up to the total: OK, errors and unknown make 1 + 3 + 4 = 8 of the 9
      // files. The counts are the same for all four settings, because the options only decide
      // which rows are shown.
      EXPECT_EQ(Stat.FCountOk, 1);
      EXPECT_EQ(Stat.FCountErr, 3);
      EXPECT_EQ(Stat.FCountBad, 1);
      EXPECT_EQ(Stat.FCountUnk, 4);
      int64_t size = 0;
      const auto rows = Host.RowsByName();
      for (const auto& c : kBuckets) {
        const bool shown = c.ShownAlways || (showOk && c.ShownIfOk) || (showUnk && c.ShownIfUnk);
        SCOPED_TRACE(std::string(c.Name) + (showOk ? " ok" : "") + (showUnk ? " unk" : ""));
        ASSERT_EQ(rows.count(c.Name), shown ? 1u : 0u);
        if (!shown) continue;
        const TTreeNodeRec& row = rows.at(c.Name);
        size += row.FileSize;
        EXPECT_EQ(row.FileSize, Sizes[c.Name]);
        // A file without a record gets vsNone and the time 0.
        EXPECT_EQ(row.VerifyStatus, c.Recorded ? c.Answer.Status : uint8_t{vsNone});
        EXPECT_EQ(row.IsChanged, c.Recorded && c.Answer.IsChanged);
        EXPECT_EQ(row.VerifyTime, c.Recorded ? FileTimeToLocalDateTime(c.Answer.Time) : 0);
      }
      // The total size covers only the rows shown: 45 with both options on, 5 + 6 + 7 + 8 = 26
      // with both off.
      EXPECT_EQ(Stat.FSize, size);
    }
  }
}

TEST_F(CacheScan, TrimsTheRootAndAddsItsSeparator) {
  Host.Root = " \t" + Dir.Path().string() + "  \n";
  RunCacheScan(Host, Stat);
  EXPECT_EQ(Host.CacheFileName, "db_verify.db3");
  // Eight of the nine files: the one ending in .BAD is counted without a lookup. The assertion
  // also keeps the loop below from passing on an empty list.
  ASSERT_EQ(Host.Cache->ReadNames.size(), 8u) << "every tile file is read, no .bad file";
  for (const auto& name : Host.Cache->ReadNames) {
    // The root came without a final separator, so exactly one has to be added before the relative
    // name.
    EXPECT_EQ(name.rfind(Dir.Path().string() + "/z2/0/0/", 0), 0u) << name;
  }
  EXPECT_EQ(Host.Calls, kNormalCalls);
}

TEST_F(CacheScan, EmptyRootStopsWithAMessage) {
  Host.Root = " \t ";
  RunCacheScan(Host, Stat);
  // The message appears while the list is disabled, and the closing calls still follow, without a
  // refresh.
  EXPECT_EQ(Host.Calls,
            (std::vector<std::string>{"start", "clear", "disable", "begin",
                                      "error: Set cache path first!", "end", "enable", "stop"}));
  // The scan ends before it asks for a cache.
  EXPECT_TRUE(Host.CacheFileName.empty());
  EXPECT_EQ(Stat.FCountTotal, 0);
}

TEST_F(CacheScan, UnavailableCacheAsksAbortOrIgnore) {
  const std::string question =
      "ask: Verify cache is unavailable!\nPress <Ignore>, to continue in any case.";
  Host.Cache->Available = false;
  Host.IgnoreUnavailable = false;
  RunCacheScan(Host, Stat);
  EXPECT_EQ(Host.Calls, (std::vector<std::string>{"start", "clear", "disable", "begin", question,
                                                  "end", "enable", "stop"}));
  EXPECT_TRUE(Host.Rows.empty());
  // Aborting comes before the first lookup, so neither rows nor reads are left behind.
  EXPECT_TRUE(Host.Cache->ReadNames.empty());

  Host.Calls.clear();
  Host.IgnoreUnavailable = true;
  RunCacheScan(Host, Stat);
  // The second run uses the same host and goes on without a cache: all nine files become unknown,
  // their records unused. The .BAD file counts as unknown and as bad at once, which is why both 9
  // and 1 are expected.
  EXPECT_EQ(Stat.FCountTotal, 9);
  EXPECT_EQ(Stat.FCountUnk, 9);
  EXPECT_EQ(Stat.FCountBad, 1);
  EXPECT_EQ(Stat.FCountOk + Stat.FCountErr, 0);
  EXPECT_EQ(Host.Rows.size(), 9u);
  for (const auto& row : Host.Rows) EXPECT_EQ(row.VerifyStatus, vsNone) << row.FileName;
  EXPECT_EQ(Host.Calls.back(), "refresh");
}

TEST_F(CacheScan, HostCanStopTheScanEarly) {
  // BeforeFile allows one file and refuses the next.
  Host.StopAfterMessages = 1;
  RunCacheScan(Host, Stat);
  EXPECT_LE(Stat.FCountTotal, 1);
  EXPECT_EQ(Host.Calls.back(), "stop") << "no final refresh after an early stop";
}

// The exception reaches the caller, but only after the calls that give the list back to the user.
TEST_F(CacheScan, ExceptionEndsTheScanWithTheListRestored) {
  Host.Cache->ThrowOnRead = Dir / "z2/0/0/1.6.sdb";
  EXPECT_THROW(RunCacheScan(Host, Stat), std::runtime_error);
  // Only the last three calls matter here; what came before depends on nothing this test checks.
  const std::vector<std::string> tail(Host.Calls.end() - 3, Host.Calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"end", "enable", "stop"}));
  // The file that throws may be the first one visited, so for this to hold in any order a file
  // must be counted before its lookup.
  EXPECT_GE(Stat.FCountTotal, 1);
}

// One query of the file serves its classification, the changed check and its size.
TEST_F(CacheScan, FileVanishingDuringItsLookupKeepsTheSizeItWasQueriedWith) {
  // This file has an error record and is shown whatever the options, so its row is there to check.
  Host.Cache->DeleteOnRead = Dir / "z2/0/0/1.5.SDB";
  RunCacheScan(Host, Stat);
  const auto rows = Host.RowsByName();
  ASSERT_EQ(rows.count("z2/0/0/1.5.SDB"), 1u);
  // The file is gone by now; its 5 bytes can only come from the query made before the lookup.
  EXPECT_EQ(rows.at("z2/0/0/1.5.SDB").FileSize, Sizes["z2/0/0/1.5.SDB"]);
  int64_t size = 0;
  for (const auto& [name, row] : rows) size += row.FileSize;
  EXPECT_EQ(Stat.FSize, size);
}

TEST_F(CacheScan, FailedLookupsAreCountedWithTheFirstMessage) {
  const std::string a = Dir / "z2/0/0/1.1.sdb", b = Dir / "z2/0/0/1.5.SDB";
  Host.Cache->FailOnRead = {{a, "disk I/O error"}, {b, "database is locked"}};
  Dir.Write("notes/1.1.sdb");  // outside the cache layout: no record
  TScanProblems problems;
  // A leftover count that the scan has to clear, or the result would be 9.
  problems.FailedLookups = 7;
  RunCacheScan(Host, Stat, problems);
  EXPECT_EQ(problems.FailedLookups, 2);
  const auto& names = Host.Cache->ReadNames;
  // The walk may meet either file first, so the expected message is that of the file that was
  // looked up earlier.
  const bool aFirst =
      std::find(names.begin(), names.end(), a) < std::find(names.begin(), names.end(), b);
  EXPECT_EQ(problems.FirstLookupError, aFirst ? "disk I/O error" : "database is locked");
  EXPECT_TRUE(problems.UnreadableFolders.empty());
  // The nine files of the fixture and the one added here. Of the unknown ones, 4 are so anyway, 2
  // failed their lookup and 1 lies outside the layout.
  EXPECT_EQ(Stat.FCountTotal, 10);
  EXPECT_EQ(Stat.FCountUnk, 7);  // both failed files and the one outside the layout too
  EXPECT_EQ(Host.RowsByName().at("z2/0/0/1.1.sdb").VerifyStatus, vsNone);
}

// A root that does not exist is no error for the user: no message appears, and the calls are those
// of a complete scan that found nothing.
TEST(CacheScanRoot, MissingRootEndsWithEmptyTotals) {
  TempDir dir;
  TRecordingHost host;
  host.Root = dir / "missing";
  TStatRec stat;
  RunCacheScan(host, stat);
  EXPECT_EQ(stat.FCountTotal, 0);
  EXPECT_EQ(host.Calls, kNormalCalls);
}

}  // namespace
