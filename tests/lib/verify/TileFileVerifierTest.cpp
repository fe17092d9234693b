// Verification of one file with libdb, on real tile databases.
#include <db.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <thread>
#include <vector>

#include "CaseName.h"
#include "TempDir.h"
#include "TileDatabase.h"
#include "u_TileFileVerifier.h"

namespace {

// Text, Empty and Missing never reach make_tile_dump, so the cases that use them leave DumpArgs
// empty.
enum class TMake { Sound, DamagedPage, OneBadChecksum, TwoBadChecksums, Text, Empty, Missing };

struct TVerifierCase {
  const char* Name;
  const char* File;
  std::vector<std::string> DumpArgs;  // make_tile_dump's
  TMake Make;
  bool Deep;
  TBerkeleyDBVerifyStatus Status;
  int32_t Result;  // -1: any non-zero code
};

// Returns AArgs with the checksums of the tiles in ATiles ("1,2") broken.
std::vector<std::string> With(std::vector<std::string> AArgs, const char* ATiles) {
  // AArgs is a copy, so the shared kPlain and kVersioned stay unchanged for the cases that use
  // them without broken checksums.
  AArgs.insert(AArgs.end(), {"--bad-checksums", ATiles});
  return AArgs;
}

class TileFileVerifierTest : public ::testing::TestWithParam<TVerifierCase> {
 protected:
  // Builds the case's file and returns its path. A failed step is recorded with EXPECT, because
  // ASSERT can only be used in a function that returns void; the test then still goes on to verify
  // whatever is there.
  std::string Make(const TVerifierCase& c) {
    const std::string file = FDir / c.File;
    switch (c.Make) {
      case TMake::Sound:
        EXPECT_TRUE(MakeTileFile(file, c.DumpArgs));
        break;
      case TMake::DamagedPage:
        EXPECT_TRUE(MakeTileFile(file, c.DumpArgs) && DamageMiddlePage(file));
        break;
      case TMake::OneBadChecksum:
        EXPECT_TRUE(MakeTileFile(file, With(c.DumpArgs, "1")));
        break;
      case TMake::TwoBadChecksums:
        EXPECT_TRUE(MakeTileFile(file, With(c.DumpArgs, "1,2")));
        break;
      case TMake::Text:
        FDir.Write(c.File, std::string(5000, 'x'));
        break;
      case TMake::Empty:
        FDir.Write(c.File, "");
        break;
      // Nothing is created, so the path returned names no file and the verifier meets ENOENT.
      case TMake::Missing:
        break;
    }
    return file;
  }

  // gtest builds a new fixture object, and with it a new TempDir, for every case, so many cases
  // can use the same name a.sdb.
  TempDir FDir;
};

TEST_P(TileFileVerifierTest, GivesTheOutcome) {
  const TVerifierCase& c = GetParam();
  const std::string file = Make(c);
  const TVerifyOutcome outcome = TTileFileVerifier(TVerifyChecks{c.Deep}).Verify(file);
  EXPECT_EQ(outcome.Status, c.Status);
  // Since -1 stands for any failure, a case cannot demand exactly the code -1.
  if (c.Result == -1) {
    EXPECT_NE(outcome.Result, 0);
  } else {
    EXPECT_EQ(outcome.Result, c.Result);
  }
}

const std::vector<std::string> kPlain = {"--records", "300", "--meta"};
const std::vector<std::string> kVersioned = {"--records", "300", "--versioned"};

// The cases come in contrasts. One broken checksum gives vsOK without the deep check, because the
// database structure is sound, and BadRecordsResult(1) with it; two give BadRecordsResult(2). The
// same damage in a .tne file passes even the deep check, since the extension decides whether
// records are read. A damaged page is reported as DB_VERIFY_BAD with or without the deep check.
INSTANTIATE_TEST_SUITE_P(
    Files, TileFileVerifierTest,
    ::testing::Values(
        TVerifierCase{"SoundSdb", "a.sdb", kPlain, TMake::Sound, false, vsOK, 0},
        TVerifierCase{"SoundSdbDeep", "a.sdb", kPlain, TMake::Sound, true, vsOK, 0},
        TVerifierCase{"SoundSdbvDeep", "a.sdbv", kVersioned, TMake::Sound, true, vsOK, 0},
        TVerifierCase{"SoundTnevDeep", "a.tnev", kVersioned, TMake::Sound, true, vsOK, 0},
        TVerifierCase{"DamagedPage", "a.sdb", kPlain, TMake::DamagedPage, false, vsError,
                      DB_VERIFY_BAD},
        TVerifierCase{"DamagedPageDeep", "a.sdbv", kVersioned, TMake::DamagedPage, true, vsError,
                      DB_VERIFY_BAD},
        TVerifierCase{"BadChecksumIsSoundStructure", "a.sdb", kPlain, TMake::OneBadChecksum, false,
                      vsOK, 0},
        TVerifierCase{"BadChecksumDeep", "a.sdb", kPlain, TMake::OneBadChecksum, true, vsError,
                      BadRecordsResult(1)},
        TVerifierCase{"TwoBadChecksumsDeep", "a.sdbv", kVersioned, TMake::TwoBadChecksums, true,
                      vsError, BadRecordsResult(2)},
        TVerifierCase{"UpperCaseExtensionDeep", "a.SDB", kPlain, TMake::OneBadChecksum, true,
                      vsError, BadRecordsResult(1)},
        TVerifierCase{"TneRecordsAreNotChecked", "a.tne", kPlain, TMake::OneBadChecksum, true, vsOK,
                      0},
        TVerifierCase{"NotADatabase", "a.sdb", {}, TMake::Text, false, vsError, -1},
        TVerifierCase{"EmptyFile", "a.sdb", {}, TMake::Empty, true, vsError, -1},
        TVerifierCase{
            "MissingFile", "a.sdb", {}, TMake::Missing, false, vsError, SystemErrorResult(ENOENT)}),
    TCaseName());

// One const verifier is shared by eight threads. The three files have three different outcomes, so
// a result that leaked from one thread's call into another's would show up as a mismatch.
TEST(TileFileVerifier, ThreadsVerifyingAtOnceAgreeWithOneThread) {
  TempDir dir;
  const std::string sound = dir / "z1/0/0/1.1.sdb";
  const std::string damaged = dir / "z1/0/0/1.2.sdb";
  const std::string badRecord = dir / "z1/0/0/1.3.sdb";
  ASSERT_TRUE(MakeTileFile(sound, kPlain));
  ASSERT_TRUE(MakeTileFile(damaged, kPlain) && DamageMiddlePage(damaged));
  ASSERT_TRUE(MakeTileFile(badRecord, With(kPlain, "1")));
  const TTileFileVerifier verifier(TVerifyChecks{true});
  // Each comparison adds 0 or 1, so the count could reach 8 threads x 10 rounds x 3 files = 240,
  // and only 0 passes.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 10; ++i) {
        wrong += verifier.Verify(sound).Status != vsOK;
        wrong += verifier.Verify(damaged).Result != DB_VERIFY_BAD;
        wrong += verifier.Verify(badRecord).Result != BadRecordsResult(1);
      }
    });
  }
  // The threads hold references to the verifier, the paths and the counter, so they must end
  // before these go out of scope; destroying a thread that was not joined would also end the
  // program.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(TileFileVerifier, DeepChecksOnlySdbAndSdbv) {
  const struct {
    const char* Name;
    bool Checked;
  } cases[] = {{"/c/z1/0/0/1.2.sdb", true},  {"/c/z1/0/0/1.2.SDBV", true},
               {"/c/z1/0/0/1.2.tne", false}, {"/c/z1/0/0/1.2.tnev", false},
               {"/c/x.sdb/1.2", false},      {"/c/1.2.sdb.bad", false}};
  for (const auto& c : cases) EXPECT_EQ(HasCheckedRecords(c.Name), c.Checked) << c.Name;
}

}  // namespace
