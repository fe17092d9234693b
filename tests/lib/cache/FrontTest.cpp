/*
 * Checks TBerkeleyDBVerifyCache, which passes Add, Read, Update, UpdateFull and Delete on to a
 * database and traces each request and its answer. The first tests cover the texts used in the
 * trace. FrontTest then collects the trace lines in FTrace, and ExpectTrace matches and clears
 * them, so a test has to clear the lines of its own preparing calls. Failures come back as 0 or
 * false, with the reason in LastError and in the trace, but an empty database name makes the
 * constructor throw.
 */
#include "u_BerkeleyDBVerifyCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "VerifyCacheFixture.h"
#include "u_DateTime.h"
#include "u_Exceptions.h"

namespace {

const char* const kEnd = "\r\n\r\n";
// Times differ from run to run, so just their shape is matched: milliseconds with four decimals,
// seconds with two, or whole minutes and seconds. The pattern starts with the space that separates
// the time from the answer.
const std::string kDuration = R"( \[(\d+\.\d{4} ms|\d+\.\d\d sec|\d+ min \d+ sec)\])";

TEST(VerifyCacheTexts, StatusText) {
  const std::pair<int, const char*> cases[] = {
      {0, "None (0)"}, {1, "OK (1)"}, {2, "Error (2)"}, {3, "Aborted (3)"}, {4, "Busy (4)"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(VerifyStatusToStr(value), text);
  // The values include both neighbours of the range 0 to 4. The message prints the number as it
  // was passed, so -1 stays -1.
  for (const int bad : {5, 7, -1, 255}) {
    try {
      VerifyStatusToStr(bad);
      FAIL() << bad;
    } catch (const EAssertionFailed& e) {
      EXPECT_EQ(e.Message(), "Unknown Verify Status value: " + std::to_string(bad) +
                                 " (u_BerkeleyDBVerifyCache, line 91)");
    }
  }
}

// The same 32 bits are shown as hexadecimal and as an unsigned number, so a negative code such as
// -1 reads 4294967295.
TEST(VerifyCacheTexts, ResultText) {
  const std::pair<int32_t, const char*> cases[] = {
      {0, "0x00000000 (0)"},
      {10, "0x0000000A (10)"},
      {-1, "0xFFFFFFFF (4294967295)"},
      {INT32_MIN, "0x80000000 (2147483648)"},
      {0x7FFFFFFF, "0x7FFFFFFF (2147483647)"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(VerifyResultToStr(value), text) << value;
}

TEST(VerifyCacheTexts, DurationText) {
  struct TCase {
    int64_t Duration, Frequency;
    const char* Text;
  };
  const TCase cases[] = {
      {500000000, 1000000000, "[500.0000 ms]"},
      {123400, 1000000000, "[0.1234 ms]"},
      {0, 1000000000, "[0.0000 ms]"},
      {999999999, 1000000000, "[1000.0000 ms]"},  // rounded to four decimals
      {1000, 1000, "[1.00 sec]"},
      {1234, 1000, "[1.23 sec]"},
      {59990, 1000, "[59.99 sec]"},
      {60000, 1000, "[1 min 0 sec]"},
      {75500, 1000, "[1 min 16 sec]"},  // halves go to the even number
      {74500, 1000, "[1 min 14 sec]"},
      {119700, 1000, "[1 min 60 sec]"},  // the rest is rounded after the minutes are cut
      {3725000, 1000, "[62 min 5 sec]"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatDuration(c.Duration, c.Frequency), c.Text) << c.Duration;
}

// A front over the database in the current folder, with its trace collected.
class FrontTest : public VerifyCacheFixture {
 protected:
  // The callback keeps a pointer to the fixture, so the front must not outlive the test. With
  // AWithTrace false the front gets an empty function and no line reaches FTrace.
  std::unique_ptr<TBerkeleyDBVerifyCache> MakeFront(bool AWithTrace = true,
                                                    const std::string& ADbName = kDbName) {
    TOnOutputString trace;
    if (AWithTrace) {
      trace = [this](const std::string& ALine, void* AUserData) {
        EXPECT_EQ(AUserData, nullptr);
        FTrace.push_back(ALine);
        return false;  // ignored
      };
    }
    return std::make_unique<TBerkeleyDBVerifyCache>(ADbName, trace);
  }

  // Expects the trace to be AExpected, each a regular expression; clears it.
  void ExpectTrace(const std::vector<std::string>& AExpected) {
    // A wrong count ends this function before the loop could index past the shorter list, and
    // leaves FTrace as it is. regex_match needs the whole line to fit, so a missing ending or
    // extra text fails as well.
    ASSERT_EQ(FTrace.size(), AExpected.size()) << Joined();
    for (size_t i = 0; i < AExpected.size(); ++i)
      EXPECT_TRUE(std::regex_match(FTrace[i], std::regex(AExpected[i]))) << FTrace[i] << "\nvs\n"
                                                                         << AExpected[i];
    FTrace.clear();
  }

  std::string Joined() const {
    std::string all;
    for (const auto& line : FTrace) all += line;
    return all;
  }

  static std::string Quoted(const std::string& AText) {
    // Puts a backslash before every character with a meaning in regular expressions, so paths and
    // messages match literally: "(a.x)" becomes "\(a\.x\)". In the replacement, $& stands for the
    // character found.
    return std::regex_replace(AText, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
  }

  std::vector<std::string> FTrace;
  const std::string FFile = Tile("cache/z13/3/2/3001.2004.sdb");
};

TEST_F(FrontTest, TracesEveryRequestAndAnswer) {
  auto front = MakeFront();
  ASSERT_TRUE(front->IsAvailable());
  const std::string file = Quoted(FFile);

  const int64_t id = front->Add(FFile, vsOK, -1);
  ASSERT_GT(id, 0);
  ExpectTrace({">> VerifyCache\\.Add: " + file + kEnd,
               "<< ID: " + std::to_string(id) +
                   "; Status: OK \\(1\\); Result: 0xFFFFFFFF \\(4294967295\\)" + kDuration + kEnd});

  // Starts as true so that the false expected below has to come from Read.
  bool changed = true;
  TBerkeleyDBFileInfoRec info;
  ASSERT_TRUE(front->Read(FFile, changed, info));
  EXPECT_FALSE(changed);
  ExpectTrace({">> VerifyCache\\.Read: " + file + kEnd,
               "<< Exists: True; Changed: False; Verified: " +
                   Quoted(FormatDateTimeIso(info.VerifyTime)) + kDuration + kEnd});
  // Date values count in days, so 1.0 / 86400 allows a difference of one second from the local
  // time.
  EXPECT_NEAR(info.VerifyTime, NowLocal(), 1.0 / 86400);

  EXPECT_TRUE(front->Update(id, vsError, 10));
  ExpectTrace(
      {">> VerifyCache\\.Update: ID = " + std::to_string(id) + kEnd,
       "<< Updated: True; Status: Error \\(2\\); Result: 0x0000000A \\(10\\)" + kDuration + kEnd});
  // No record has this ID, which is an ordinary answer: the call returns false and the trace says
  // Updated: False instead of an exception.
  EXPECT_FALSE(front->UpdateFull(id + 1, FFile, vsBusy, 0));
  ExpectTrace(
      {">> VerifyCache\\.UpdateFull: ID = " + std::to_string(id + 1) + kEnd,
       "<< Updated: False; Status: Busy \\(4\\); Result: 0x00000000 \\(0\\)" + kDuration + kEnd});
  EXPECT_TRUE(front->Delete(id));
  ExpectTrace({">> VerifyCache\\.Delete: ID = " + std::to_string(id) + kEnd,
               "<< Deleted: True" + kDuration + kEnd});
  EXPECT_FALSE(front->Read(FFile, changed, info));
  ExpectTrace({">> VerifyCache\\.Read: " + file + kEnd, "<< Exists: False" + kDuration + kEnd});
}

TEST_F(FrontTest, StoreFailuresAreTracedAndTurnedIntoResults) {
  auto front = MakeFront();
  ASSERT_NE(front->Add(FFile, vsOK, 0), 0);
  FTrace.clear();
  // The second Add of the same file breaks the table's unique constraint. The database error
  // becomes the ID 0, and the trace holds the message and code in place of an answer.
  EXPECT_EQ(front->Add(FFile, vsOK, 0), 0);
  ExpectTrace({std::string(">> VerifyCache\\.Add: [^\r]*") + kEnd,
               "<< !!! EXCEPTION: UNIQUE constraint failed: .* \\( error code: 19\\)\r\n\r\n"});

  // A name that cannot be parsed as a tile fails inside Read, which returns false just as it does
  // for a file without a record; the trace tells the two apart.
  const std::string notATile = FDir / "cache/readme.txt";
  bool changed = false;
  TBerkeleyDBFileInfoRec info;
  EXPECT_FALSE(front->Read(notATile, changed, info));
  ExpectTrace({std::string(">> VerifyCache\\.Read: [^\r]*") + kEnd,
               "<< !!! EXCEPTION: Error parsing file name: " + Quoted(notATile) + kEnd});
}

TEST_F(FrontTest, TraceCallbackThatRaisesFailsTheCallOnly) {
  // Opening succeeds because a successful constructor traces nothing. The calls after it do trace,
  // so the exception meets them, and it has to end as 0 or false without leaving the front.
  TBerkeleyDBVerifyCache front(
      kDbName, [](const std::string&, void*) -> bool { throw Exception("trace target is gone"); });
  ASSERT_TRUE(front.IsAvailable());
  bool changed = false;
  TBerkeleyDBFileInfoRec info;
  EXPECT_EQ(front.Add(FFile, vsOK, 0), 0);
  EXPECT_FALSE(front.Read(FFile, changed, info));
  EXPECT_FALSE(front.Delete(0));
}

TEST_F(FrontTest, ArgumentChecks) {
  struct TCase {
    const char* Name;
    // A plain function pointer takes lambdas without captures, so the front and the file name are
    // passed in as arguments.
    bool (*Call)(TBerkeleyDBVerifyCache& AFront, const std::string& AFile);
    std::vector<std::string> Trace;
  };
  const std::string failed = "<< !!! EXCEPTION: ";
  // The expected traces fix the order of the steps. Add checks the name before it traces its
  // request, so the exception stands alone, while the other calls trace the request first.
  // UpdateFull with ID 0 and no name complains about the name, so that check comes before the one
  // for the ID.
  const TCase cases[] = {
      {"Add without name",
       [](TBerkeleyDBVerifyCache& f, const std::string&) { return f.Add("", vsOK, 0) != 0; },
       {failed + "FileName is empty! \\(u_BerkeleyDBVerifyCache, line 171\\)" + kEnd}},
      {"Read without name",
       [](TBerkeleyDBVerifyCache& f, const std::string&) {
         bool changed;
         TBerkeleyDBFileInfoRec info;
         return f.Read("", changed, info);
       },
       {std::string(">> VerifyCache\\.Read: ") + kEnd,
        failed + "FileName is empty! \\(u_BerkeleyDBVerifyCache, line 214\\)" + kEnd}},
      {"Update of id 0",
       [](TBerkeleyDBVerifyCache& f, const std::string&) { return f.Update(0, vsOK, 0); },
       {std::string(">> VerifyCache\\.Update: ID = 0") + kEnd,
        failed + "Invalid ID value: 0 \\(u_BerkeleyDBVerifyCache, line 257\\)" + kEnd}},
      {"UpdateFull without name",
       [](TBerkeleyDBVerifyCache& f, const std::string&) { return f.UpdateFull(0, "", vsOK, 0); },
       {std::string(">> VerifyCache\\.UpdateFull: ID = 0") + kEnd,
        failed + "FileName is empty! \\(u_BerkeleyDBVerifyCache, line 297\\)" + kEnd}},
      {"UpdateFull of id 0",
       [](TBerkeleyDBVerifyCache& f, const std::string& file) {
         return f.UpdateFull(0, file, vsOK, 0);
       },
       {std::string(">> VerifyCache\\.UpdateFull: ID = 0") + kEnd,
        failed + "Invalid ID value: 0 \\(u_BerkeleyDBVerifyCache, line 298\\)" + kEnd}},
      {"Delete of id 0",
       [](TBerkeleyDBVerifyCache& f, const std::string&) { return f.Delete(0); },
       {std::string(">> VerifyCache\\.Delete: ID = 0") + kEnd,
        failed + "Invalid ID value: 0 \\(u_BerkeleyDBVerifyCache, line 333\\)" + kEnd}},
  };
  auto front = MakeFront();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_FALSE(c.Call(*front, FFile));
    ExpectTrace(c.Trace);
  }
}

TEST_F(FrontTest, UnknownStatusFailsOnlyTheTracedCall) {
  const auto bad = static_cast<TBerkeleyDBVerifyStatus>(7);
  auto traced = MakeFront();
  const int64_t id = traced->Add(FFile, vsOK, 0);
  FTrace.clear();
  // Status 7 has no text, so writing the answer fails after the database was updated. The call
  // returns false although the record has changed. The Read below works because its answer line
  // names no status.
  EXPECT_FALSE(traced->Update(id, bad, 0));
  ExpectTrace({std::string(">> VerifyCache\\.Update: [^\r]*") + kEnd,
               "<< !!! EXCEPTION: Unknown Verify Status value: 7 \\(u_BerkeleyDBVerifyCache, line "
               "91\\)\r\n\r\n"});
  bool changed;
  TBerkeleyDBFileInfoRec info;
  ASSERT_TRUE(traced->Read(FFile, changed, info));
  EXPECT_EQ(info.VerifyStatus, bad);  // the store call was made

  // Without a trace no status text is needed, so the same value goes through and both calls
  // succeed.
  auto silent = MakeFront(false);
  EXPECT_TRUE(silent->Update(id, bad, 0));
  EXPECT_GT(silent->Add(Tile("cache/z13/3/2/1.1.sdb"), bad, 0), 0);
}

TEST_F(FrontTest, WithoutTraceTheResultsAreTheSame) {
  auto front = MakeFront(false);
  const int64_t id = front->Add(FFile, vsOK, 0);
  EXPECT_GT(id, 0);
  // The repeated Add, the empty name and the ID 0 still fail, so neither the constraint nor the
  // argument checks depend on tracing.
  EXPECT_EQ(front->Add(FFile, vsOK, 0), 0);
  bool changed = true;
  TBerkeleyDBFileInfoRec info;
  EXPECT_TRUE(front->Read(FFile, changed, info));
  EXPECT_FALSE(changed);
  EXPECT_FALSE(front->Read("", changed, info));
  EXPECT_FALSE(front->Delete(0));
  EXPECT_TRUE(front->Delete(id));
  EXPECT_TRUE(FTrace.empty());
}

TEST_F(FrontTest, UnopenableDatabaseLeavesAnUnavailableFront) {
  struct TCase {
    const char* Name;
    const char* SessionFile;  // nullptr: none
    const char* DbContent;    // nullptr: no database file
    std::string DbName;
    const char* Message;
  };
  const TCase cases[] = {
      {"missing folder", nullptr, nullptr, "no/such/folder/db_verify.db3",
       "unable to open database file ( error code: 14)"},
      {"damaged file", nullptr, "this is not a database, only some text\n", kDbName,
       "file is not a database ( error code: 26)"},
      {"blank line in the session file", "PRAGMA cache_size=2000\n\nPRAGMA synchronous=FULL\n",
       nullptr, kDbName, "db_verify.sql, line 2: only PRAGMA statements are allowed: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Both files are removed first, so that no case starts with what the one before it left
    // behind.
    std::filesystem::remove(FDir / kDbName);
    std::filesystem::remove(FDir / "db_verify.sql");
    if (c.SessionFile) FDir.Write("db_verify.sql", c.SessionFile);
    if (c.DbContent) FDir.Write(kDbName, c.DbContent);
    auto front = MakeFront(true, c.DbName);
    EXPECT_FALSE(front->IsAvailable());
    ExpectTrace({"<< !!! EXCEPTION: " + Quoted(c.Message) + kEnd});
    bool changed;
    TBerkeleyDBFileInfoRec info;
    // Every call on a front that failed to open returns false or 0. None of them replaces the
    // message from opening, which LastError still gives at the end.
    EXPECT_FALSE(front->Read(FFile, changed, info));
    EXPECT_EQ(front->Add(FFile, vsOK, 0), 0);
    EXPECT_FALSE(front->Update(1, vsOK, 0));
    EXPECT_FALSE(front->UpdateFull(1, FFile, vsOK, 0));
    EXPECT_FALSE(front->Delete(1));
    EXPECT_TRUE(FTrace.empty());  // a disabled front writes no trace
    EXPECT_EQ(front->LastError(), c.Message);
  }
}

TEST_F(FrontTest, LastErrorTellsAFailedLookupFromNoRecord) {
  auto front = MakeFront(false);
  ASSERT_NE(front->Add(FFile, vsOK, 0), 0);
  bool changed = false;
  TBerkeleyDBFileInfoRec info;
  const std::string unrecorded = Tile("cache/z13/3/2/1.1.sdb");
  // Read returns false both for a file without a record and for a failure, so a caller has to look
  // at LastError: it is empty in the first case. A later call that succeeds empties it again.
  EXPECT_FALSE(front->Read(unrecorded, changed, info));
  EXPECT_EQ(front->LastError(), "");
  EXPECT_FALSE(front->Read("", changed, info));
  // rfind with position 0 can match at the start alone, so this tests how the message begins and
  // leaves the rest open.
  EXPECT_EQ(front->LastError().rfind("FileName is empty!", 0), 0u) << front->LastError();
  EXPECT_TRUE(front->Read(FFile, changed, info));
  EXPECT_EQ(front->LastError(), "");

  // Drops the table behind the open front, so lookups that worked before now fail. The recorded
  // and the unrecorded file then give the same error, and neither passes for a missing record.
  EXPECT_EQ(Cli("DROP TABLE FileInfo;"), "");
  EXPECT_FALSE(front->Read(FFile, changed, info));
  EXPECT_EQ(front->LastError(), "no such table: FileInfo ( error code: 1)");
  EXPECT_FALSE(front->Read(unrecorded, changed, info));
  EXPECT_EQ(front->LastError(), "no such table: FileInfo ( error code: 1)");
}

TEST_F(FrontTest, EmptyDatabaseNameIsTheOneFailureThatLeaves) {
  try {
    // The exception leaves the constructor, so there is no front to ask for LastError and the
    // caller has to catch it.
    TBerkeleyDBVerifyCache front("");
    FAIL() << "no exception";
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message(), "Assertion failure (u_BerkeleyDBVerifyCache, line 110)");
  }
}

}  // namespace
