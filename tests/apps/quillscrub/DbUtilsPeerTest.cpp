// quillscrub between the real Berkeley DB utilities: generated tile databases are loaded
// with db5.3_load, dumped with db5.3_dump, damaged, cleaned, and loaded back.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "ScrubTestSupport.h"
#include "u_InOut.h"
#include "u_RecordCheck.h"

namespace {

struct TDumpRecord {
  std::string Key;
  std::string Value;
  bool operator==(const TDumpRecord&) const = default;
};

struct TParsedDump {
  std::vector<std::string> Header;
  std::vector<TDumpRecord> Records;
};

// Reads a single-database dump: the header lines up to HEADER=END, then key and value
// lines (each with one leading blank) up to DATA=END.
TParsedDump ParseDump(const std::string& AText) {
  TParsedDump dump;
  std::istringstream in(AText);
  std::string line;
  while (std::getline(in, line) && line != "HEADER=END") dump.Header.push_back(line);
  std::string key;
  while (std::getline(in, line) && line != "DATA=END") {
    if (key.empty()) {
      key = line.substr(1);
    } else {
      dump.Records.push_back({key, line.substr(1)});
      key.clear();
    }
  }
  return dump;
}

std::string WriteDump(const TParsedDump& ADump) {
  std::string text;
  for (const auto& line : ADump.Header) text += line + "\n";
  text += "HEADER=END\n";
  for (const auto& r : ADump.Records) text += " " + r.Key + "\n " + r.Value + "\n";
  return text + "DATA=END\n";
}

class DbUtilsPeerTest : public ::testing::Test {
 protected:
  // Runs the command in the temp folder and expects exit status 0; returns its output.
  std::string Run(const std::string& ACommand) {
    const auto run = RunShell(FDir, ACommand);
    EXPECT_EQ(run.ExitCode, 0) << ACommand << "\n" << run.Err;
    return run.Out;
  }
  // Makes tiles.sdb from a generated dump.
  void MakeDatabase(const std::string& AOptions) {
    Run(MakeTileDumpPath() + " " + AOptions + " > generated.txt");
    Run("db5.3_load -f generated.txt tiles.sdb");
  }

  TempDir FDir;
};

TEST_F(DbUtilsPeerTest, CleanedDumpLoadsWithExactlyTheUndamagedRecords) {
  const std::string options = "--records 400 --min-body 20 --max-body 700 --seed 3 --meta";
  MakeDatabase(options);
  const TParsedDump original = ParseDump(Run("db5.3_dump tiles.sdb"));
  ASSERT_EQ(original.Records.size(), 401u);

  // The same records from the generator, eight of them damaged (record i is tile i + 1).
  const std::pair<size_t, const char*> damage[] = {
      {5, "checksum"},     {17, "magic"},    {42, "size"},       {77, "date"},
      {123, "odd-length"}, {200, "non-hex"}, {250, "truncated"}, {399, "checksum"},
  };
  const std::string expectedErrors[] = {
      "[EBerkeleyDBBadValue] Read value error - bad checksumm: 0x",
      "[EBerkeleyDBBadValue] Read value error - bad magic: 0x",
      "[EBerkeleyDBBadValue] Read value error - bad TileSize: 4294967291",
      "[EBerkeleyDBBadValue] Read value error - bad TileDate: NaN",
      "[Exception] Invalid hex string: ",
      "[Exception] Can't convert str to binary: ",
      "[EBerkeleyDBBadValue] Read value error - too short: 18 bytes",
      "[EBerkeleyDBBadValue] Read value error - bad checksumm: 0x",
  };
  std::string damageList;
  std::set<size_t> dropped;
  for (const auto& [index, kind] : damage) {
    damageList += (damageList.empty() ? "" : ",") + std::to_string(index + 1) + ":" + kind;
    dropped.insert(index);
  }
  Run(MakeTileDumpPath() + " " + options + " --damage " + damageList + " > damaged.txt");
  const auto run = RunScrub(FDir, "-fi damaged.txt -fo clean.txt");
  EXPECT_EQ(run.ExitCode, 0);
  std::istringstream errors(run.Err);
  std::string line;
  for (const auto& expected : expectedErrors) {
    ASSERT_TRUE(std::getline(errors, line));
    EXPECT_EQ(line.rfind("quillscrub: " + expected, 0), 0u) << line.substr(0, 120);
  }
  ASSERT_TRUE(std::getline(errors, line));
  EXPECT_EQ(line, "quillscrub: Found 8 errors due cleaning");

  Run("db5.3_load -f clean.txt clean.sdb");
  const TParsedDump again = ParseDump(Run("db5.3_dump clean.sdb"));
  std::vector<TDumpRecord> expected;
  for (size_t i = 0; i < original.Records.size(); ++i) {
    if (!dropped.count(i)) expected.push_back(original.Records[i]);
  }
  EXPECT_EQ(again.Records, expected);
  EXPECT_EQ(again.Header, original.Header);
  // A single-database file: no sub-database named "" was created.
  const auto list = RunShell(FDir, "db5.3_dump -l clean.sdb");
  EXPECT_NE(list.ExitCode, 0);
  EXPECT_NE(list.Err.find("does not contain multiple databases"), std::string::npos) << list.Err;
}

TEST_F(DbUtilsPeerTest, VersionedDatabaseRoundTrips) {
  MakeDatabase("--records 50 --min-body 1 --max-body 50 --versioned --meta");
  const std::string dump = Run("db5.3_dump tiles.sdb");
  const auto run = RunScrub(FDir, "", dump);
  EXPECT_EQ(run.Err, "");
  EXPECT_EQ(ParseDump(run.Out).Records, ParseDump(dump).Records);
  EXPECT_EQ(ParseDump(dump).Records.size(), 52u);
}

// Returns the dump with the digits of its data lines changed by AChange (position, char).
template <typename F>
std::string ChangeDigits(const std::string& ADump, F&& AChange) {
  TParsedDump dump = ParseDump(ADump);
  size_t position = 0;
  for (auto& record : dump.Records) {
    for (std::string* text : {&record.Key, &record.Value}) {
      for (char& c : *text) c = AChange(position++, c);
    }
  }
  return WriteDump(dump);
}

char Upper(char AChar) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(AChar)));
}

// db5.3_load misreads the digits A-F, so the clean dump is written in lower case: an
// upper-case or mixed-case dump loads to the same database as the lower-case one.
TEST_F(DbUtilsPeerTest, EveryLetterCaseLoadsToTheSameDatabase) {
  MakeDatabase("--records 2000 --min-body 10 --max-body 300 --seed 4 --meta");
  const std::string dump = Run("db5.3_dump tiles.sdb");
  FDir.Write("upper.txt", ChangeDigits(dump, [](size_t, char AChar) { return Upper(AChar); }));
  FDir.Write("mixed.txt", ChangeDigits(dump, [](size_t APos, char AChar) {
               return APos % 3 ? AChar : Upper(AChar);
             }));
  for (const char* name : {"upper.txt", "mixed.txt"}) {
    SCOPED_TRACE(name);
    const auto run = RunScrub(FDir, std::string("-fi ") + name + " -fo clean.txt");
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(ParseDump(ReadFileText(FDir / "clean.txt")).Records, ParseDump(dump).Records);
    RunShell(FDir, "rm -f clean.sdb");
    Run("db5.3_load -f clean.txt clean.sdb");
    EXPECT_EQ(Run("db5.3_dump clean.sdb"), dump);
  }
}

// Dumps whose lines end with a lone CR, all along or from some point on, lose nothing.
TEST_F(DbUtilsPeerTest, LoneCarriageReturnsLoadToTheSameDatabase) {
  MakeDatabase("--records 300 --min-body 10 --max-body 300 --seed 6 --versioned --meta");
  const std::string dump = Run("db5.3_dump tiles.sdb");
  std::string cr = dump;
  std::replace(cr.begin(), cr.end(), '\n', '\r');
  FDir.Write("cr.txt", cr);
  FDir.Write("switch.txt", dump.substr(0, dump.size() / 2) + cr.substr(dump.size() / 2));
  for (const char* name : {"cr.txt", "switch.txt"}) {
    SCOPED_TRACE(name);
    const auto run = RunScrub(FDir, std::string("-fi ") + name + " -fo clean.txt");
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Err, "");
    RunShell(FDir, "rm -f clean.sdb");
    Run("db5.3_load -f clean.txt clean.sdb");
    EXPECT_EQ(Run("db5.3_dump clean.sdb"), dump);
  }
}

// A record whose value line is over the limit is dropped and counted; the others load.
TEST_F(DbUtilsPeerTest, RecordOfAnOverlongLineIsDroppedAndTheRestLoads) {
  MakeDatabase("--records 20 --min-body 10 --max-body 300 --seed 8");
  TParsedDump dump = ParseDump(Run("db5.3_dump tiles.sdb"));
  const TParsedDump original = dump;
  dump.Records[7].Value = std::string(kMaxLineLength + 2, 'a');
  FDir.Write("long.txt", WriteDump(dump));
  const auto run = RunScrub(FDir, "-fi long.txt -fo clean.txt");
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Err, "quillscrub: [Exception] Line too long (over " +
                         std::to_string(kMaxLineLength) + " characters): " + std::string(64, 'a') +
                         "...\nquillscrub: Found 1 errors due cleaning\n");
  Run("db5.3_load -f clean.txt clean.sdb");
  TParsedDump expected = original;
  expected.Records.erase(expected.Records.begin() + 7);
  EXPECT_EQ(ParseDump(Run("db5.3_dump clean.sdb")).Records, expected.Records);
}

// A versioned meta value without elements is as long as a key; its record is kept.
TEST_F(DbUtilsPeerTest, ValueOfAKeysLengthLoadsBack) {
  MakeDatabase("--records 10 --min-body 10 --max-body 30 --versioned --meta");
  TParsedDump dump = ParseDump(Run("db5.3_dump tiles.sdb"));
  dump.Records.push_back({Hex(VersionedKey({5, 5}, MetaKeyVersion)), Hex(PlainVersioned(0))});
  FDir.Write("more.txt", WriteDump(dump));
  Run("db5.3_load -f more.txt more.sdb");
  const std::string loaded = Run("db5.3_dump more.sdb");
  ASSERT_EQ(ParseDump(loaded).Records.size(), 13u);
  const auto run = RunScrub(FDir, "", loaded);
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Err, "");
  FDir.Write("clean.txt", run.Out);
  Run("db5.3_load -f clean.txt clean.sdb");
  EXPECT_EQ(Run("db5.3_dump clean.sdb"), loaded);
}

// Whatever ends a run early, db5.3_load never takes what it wrote for a complete dump:
// standard output ends with a line db5.3_load refuses, a -fo file stays as it was.
TEST_F(DbUtilsPeerTest, AFailedRunNeverLoadsAsComplete) {
  // Half of the dump is more than the writer's buffer, so the killed run has written.
  MakeDatabase("--records 3000 --min-body 300 --max-body 1000 --seed 2");
  const std::string dump = Run("db5.3_dump tiles.sdb");
  ASSERT_GT(dump.size() / 2, kInOutBlockSize);
  FDir.Write("x.txt", dump);
  FDir.Write("stop.txt",
             dump.substr(0, dump.size() - 9) + "\n" + std::string(kFailedRunLine) + "\n");
  FDir.Write("part.txt", dump.substr(0, dump.size() / 2));
  FDir.Write("out.txt", dump);
  const std::string scrub = ScrubPath();
  const std::string cases[] = {
      scrub + " < . | db5.3_load a.sdb",
      scrub + " -fi missing.txt | db5.3_load b.sdb",
      scrub + " -fi stop.txt | db5.3_load c.sdb",
      scrub + " -fi x.txt -fo x.txt; db5.3_load -f x.txt d.sdb && exit 1",
      "mkfifo in; " + scrub +
          " -fi in -fo out.txt & pid=$!; exec 3> in; cat part.txt >&3; "
          "until [ -s \"$(ls out.txt.quillscrub-incomplete-* 2>/dev/null)\" ]; do sleep 0.02; "
          "done; kill -9 $pid; wait $pid; "
          "db5.3_load -f out.txt e.sdb && exit 1",
  };
  for (const auto& command : cases) {
    SCOPED_TRACE(command);
    EXPECT_NE(RunShell(FDir, command).ExitCode, 0);
  }
  // The refused input and the output of the killed run hold the whole dump still.
  Run("db5.3_load -f x.txt d.sdb");
  Run("db5.3_load -f out.txt e.sdb");
  EXPECT_EQ(Run("db5.3_dump d.sdb"), dump);
  EXPECT_EQ(Run("db5.3_dump e.sdb"), dump);
}

// Overwrites 300 bytes in the data area of a few pages with random bytes.
void DamagePages(const std::string& APath) {
  std::fstream file(APath, std::ios::in | std::ios::out | std::ios::binary);
  file.seekg(0, std::ios::end);
  const auto pages = static_cast<long>(file.tellg()) / 1024;
  std::mt19937 random(9);
  for (const long page : {3L, 10L, 25L, pages / 2, pages - 5}) {
    std::string junk(300, '\0');
    for (char& c : junk) c = static_cast<char>(random());
    file.seekp(page * 1024 + 600);
    file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
}

TEST_F(DbUtilsPeerTest, SalvageDumpOfDamagedPagesIsCleaned) {
  MakeDatabase("--records 600 --min-body 100 --max-body 2500 --seed 5 --meta");
  DamagePages(FDir / "tiles.sdb");
  RunShell(FDir, "db5.3_dump -r tiles.sdb > salvage.txt");

  const auto run = RunScrub(FDir, "-fi salvage.txt -fo clean.txt");
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_NE(run.Err.find("errors due cleaning"), std::string::npos)
      << "the damage dropped no record";

  const TParsedDump clean = ParseDump(ReadFileText(FDir / "clean.txt"));
  EXPECT_GT(clean.Records.size(), 300u);
  for (const auto& r : clean.Records) {
    const TBytes key = FromHex(r.Key);
    const TBytes value = FromHex(r.Value);
    EXPECT_EQ(FaultText(CheckRecordData(key.data(), static_cast<int32_t>(key.size()), value.data(),
                                        static_cast<int32_t>(value.size()))),
              "")
        << r.Key;
  }
  Run("db5.3_load -f clean.txt loaded.sdb");
  EXPECT_EQ(ParseDump(Run("db5.3_dump loaded.sdb")).Records.size(), clean.Records.size());
}

}  // namespace
