// The salvage job on real tile databases, against the hand pipeline it replaces:
// `db5.3_dump -r F | quillscrub`, loaded with db5.3_load.
#include <gtest/gtest.h>

#include <filesystem>

#include "RepairTestSupport.h"
#include "TempDir.h"
#include "TileDatabase.h"
#include "u_BtreeMetaPage.h"
#include "u_Exceptions.h"
#include "u_HexText.h"
#include "u_KeptKeys.h"
#include "u_RecordFilter.h"
#include "u_SalvageJob.h"
#include "u_TileDatabaseWriter.h"
#include "u_TileFileVerifier.h"

namespace {

// Salvages generated tile databases, some with a damaged page, and checks the records written, the
// counts and the dropped keys in the reply. The fixture makes a request for a source file, gives
// it an empty target unless it is a dry run, and the tests dump source and target into maps to
// compare them by key. The later tests take the parts alone: the encoding of request and reply,
// the filter that chooses among copies of a key, and the writer that fills a tile database.
class SalvageJobTest : public ::testing::Test {
 protected:
  // Returns a request that salvages AFile into a new empty target file.
  TSalvageRequest Request(const std::string& AFile, bool ADryRun = false) {
    TSalvageRequest request;
    request.FileName = AFile;
    // The counter gives each request its own file name, so two jobs in one test cannot write to
    // the same target. The targets lie directly in FDir, away from the z5/0/0 folder of the
    // sources.
    if (!ADryRun) request.Target = FDir.Write("target." + std::to_string(++FTargets), "");
    return request;
  }

  // Returns the keys of ARecords that are not in AKept.
  static std::vector<std::string> KeysNotIn(const TRecordMap& ARecords, const TRecordMap& AKept) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : ARecords) {
      if (AKept.count(key) == 0) keys.push_back(key);
    }
    return keys;
  }

  // Sorts the keys, so that lists compare equal whatever order the job dropped the records in.
  static std::vector<std::string> KeysOf(const std::vector<TDroppedRecord>& ADropped) {
    std::vector<std::string> keys;
    for (const TDroppedRecord& record : ADropped) keys.push_back(record.KeyHex);
    std::sort(keys.begin(), keys.end());
    return keys;
  }

  TempDir FDir;
  int FTargets = 0;
};

TEST_F(SalvageJobTest, SoundTreeKeepsWhatThePipelineKeepsAndNamesTheDropped) {
  const std::string file = FDir / "z5/0/0/1.1.sdb";
  ASSERT_TRUE(MakeTileFile(file, {"--records", "60", "--meta", "--bad-checksums", "3,7"}));
  const TSalvageRequest request = Request(file);
  const TSalvageReply reply = RunSalvageJob(request);
  ASSERT_EQ(reply.Error, "");
  // The 60 records and the one that --meta adds make 61. The two with bad checksums fail the
  // checks, which leaves 59.
  EXPECT_EQ(reply.Salvaged, 61);
  EXPECT_EQ(reply.Kept, 59);
  const TRecordMap kept = ScrubbedSalvage(file);
  EXPECT_EQ(DumpedRecords(request.Target), kept);
  EXPECT_EQ(KeysOf(reply.Dropped), KeysNotIn(DumpedRecords(file), kept));
  ASSERT_EQ(reply.Dropped.size(), 2u);
  // Finding the text at position 0 is a prefix test. The checksum digits after 0x are left out of
  // the comparison, and the whole reason is printed on failure.
  EXPECT_EQ(reply.Dropped[0].Reason.rfind("Read value error - bad checksumm: 0x", 0), 0u)
      << reply.Dropped[0].Reason;
  // Equal records do not show that the target is a well-formed database, so it also has to pass
  // the verifier.
  EXPECT_EQ(VerifyTileDatabase(request.Target, TRecordChecks{true}).Status, vsOK);
}

TEST_F(SalvageJobTest, DamagedPagesKeepWhatThePipelineKeeps) {
  const std::string file = FDir / "z5/0/0/1.2.sdb";
  ASSERT_TRUE(MakeTileFile(file, {"--records", "300", "--meta", "--bad-checksums", "5"}));
  ASSERT_TRUE(DamageMiddlePage(file));
  const TSalvageRequest request = Request(file);
  const TSalvageReply reply = RunSalvageJob(request);
  ASSERT_EQ(reply.Error, "");
  const TRecordMap kept = ScrubbedSalvage(file);
  // Without this floor, two empty maps would compare equal and the test would pass even if the
  // damage had cost every record.
  ASSERT_GT(kept.size(), 100u);
  EXPECT_EQ(DumpedRecords(request.Target), kept);
  EXPECT_EQ(reply.Kept, static_cast<int64_t>(kept.size()));
  EXPECT_EQ(VerifyTileDatabase(request.Target, TRecordChecks{true}).Status, vsOK);
}

TEST_F(SalvageJobTest, AggressiveKeepsWhatThePipelineOfDumpMinusBigRKeeps) {
  const std::string file = FDir / "z5/0/0/1.3.sdb";
  ASSERT_TRUE(MakeTileFile(file, {"--records", "300", "--meta"}));
  ASSERT_TRUE(DamageMiddlePage(file));
  TSalvageRequest request = Request(file);
  request.Aggressive = true;
  const TSalvageReply reply = RunSalvageJob(request);
  ASSERT_EQ(reply.Error, "");
  TProcessSetup setup;
  // The reference is built by hand here, because this salvage has to match db5.3_dump with -R. The
  // dump's output becomes the input of quillscrub, and what that prints is parsed into records.
  setup.Input = RunProcess({"db5.3_dump", "-R", file}).Out;
  const TRecordMap kept = RecordsOfDump(RunProcess({BuiltProgram("quillscrub")}, setup).Out);
  EXPECT_EQ(DumpedRecords(request.Target), kept);
  // Copies under one key count as dropped: the file holds each key once.
  EXPECT_GT(reply.Salvaged, reply.Kept);
  EXPECT_EQ(reply.Kept, static_cast<int64_t>(kept.size()));
}

TEST_F(SalvageJobTest, DryRunCountsAsTheRepairDoesAndWritesNothing) {
  const std::string file = FDir / "z5/0/0/1.4.sdb";
  ASSERT_TRUE(MakeTileFile(file, {"--records", "200", "--meta", "--bad-checksums", "2,9"}));
  ASSERT_TRUE(DamageMiddlePage(file));
  // The repair and the dry run read the same source one after the other, so equal figures also
  // depend on the repair leaving that source as it found it.
  const TSalvageReply repair = RunSalvageJob(Request(file));
  const TSalvageReply dry = RunSalvageJob(Request(file, true));
  ASSERT_EQ(dry.Error, "");
  EXPECT_EQ(dry.Salvaged, repair.Salvaged);
  EXPECT_EQ(dry.Kept, repair.Kept);
  EXPECT_EQ(KeysOf(dry.Dropped), KeysOf(repair.Dropped));
  // The folder holds just the source. A second entry would mean that one of the jobs had left a
  // file beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FDir / "z5/0/0"), {}), 1);
}

TEST_F(SalvageJobTest, WritesThePageSizeAskedForAndKeepsEveryRecordWithoutChecks) {
  const std::string file = FDir / "z5/0/0/1.5.tne";
  ASSERT_TRUE(MakeTileFile(file, {"--records", "30", "--bad-checksums", "1,2"}));
  TSalvageRequest request = Request(file);
  request.PageSize = 4096;
  // With the checks off, the two records with bad checksums are kept like the others, so all 30
  // arrive and the dropped list stays empty.
  request.CheckRecords = false;
  const TSalvageReply reply = RunSalvageJob(request);
  ASSERT_EQ(reply.Error, "");
  EXPECT_EQ(reply.Kept, 30);
  EXPECT_TRUE(reply.Dropped.empty());
  EXPECT_EQ(PageSizeOfFile(request.Target), 4096u);
  EXPECT_EQ(DumpedRecords(request.Target), DumpedRecords(file));
}

TEST_F(SalvageJobTest, FileThatCannotBeReadIsAnError) {
  // The source is never created. The failure has to come back as text in the reply, with the file
  // named and nothing counted as kept, and not as an exception out of RunSalvageJob.
  const TSalvageReply reply = RunSalvageJob(Request(FDir / "z5/0/0/gone.sdb"));
  EXPECT_NE(reply.Error.find("cannot salvage " + FDir / "z5/0/0/gone.sdb"), std::string::npos)
      << reply.Error;
  EXPECT_EQ(reply.Kept, 0);
}

TEST_F(SalvageJobTest, RequestAndReplyCrossTheWireUnchanged) {
  TSalvageRequest request{"/c/z1/0/0/1.1.sdb", "/c/z1/0/0/.1.1.sdb.quillrepair-abcdef", true, false,
                          8192};
  const TSalvageRequest read = DecodeSalvageRequest(EncodeSalvageRequest(request));
  EXPECT_EQ(read.FileName, request.FileName);
  EXPECT_EQ(read.Target, request.Target);
  EXPECT_TRUE(read.Aggressive);
  EXPECT_FALSE(read.CheckRecords);
  EXPECT_EQ(read.PageSize, 8192u);
  // The first reason contains a comma and quotes, which an encoding that uses them as separators
  // would have to escape. The two keys differ in length, 16 and 20 hex digits, so a fixed key size
  // would not pass.
  TSalvageReply reply{
      "", 10, 7, {{"0000000000000001", "bad, \"quoted\""}, {"00000000000000020001", "x"}}, 4};
  const TSalvageReply back = DecodeSalvageReply(EncodeSalvageReply(reply));
  EXPECT_EQ(back.Salvaged, 10);
  EXPECT_EQ(back.Kept, 7);
  EXPECT_EQ(back.DroppedNotListed, 4);
  ASSERT_EQ(back.Dropped.size(), 2u);
  EXPECT_EQ(back.Dropped[0].Reason, "bad, \"quoted\"");
  EXPECT_EQ(back.Dropped[1].KeyHex, "00000000000000020001");
  // The first 30 characters are a cut-off reply. Decoding has to throw and must not return the
  // part that could be read.
  EXPECT_THROW(DecodeSalvageReply(EncodeSalvageReply(reply).substr(0, 30)), Exception);
}

// Of copies under one key the last that passes the checks is kept, and a dropped copy
// of a key kept under another is no tile to fetch again.
TEST(RecordFilter, KeepsTheLastGoodCopyOfAKey) {
  const std::string dump = TileDump({"--records", "3", "--bad-checksums", "2"});
  const TRecordMap records = RecordsOfDump(dump);
  ASSERT_EQ(records.size(), 3u);
  std::vector<std::pair<TByteBuffer, TByteBuffer>> bytes;
  for (const auto& [key, value] : records) {
    bytes.emplace_back();
    ASSERT_TRUE(HexToBuffer(key, bytes.back().first) && HexToBuffer(value, bytes.back().second));
  }
  // Pairs the key of one record with the value of another, which gives good and bad copies of any
  // key: value 1 has the bad checksum. The result only points into bytes, so bytes has to stay
  // alive and unchanged while such records are in use.
  const auto record = [&bytes](size_t AKeyOf, size_t AValueOf) {
    return TSalvagedRecord{bytes[AKeyOf].first.Data.get(), bytes[AKeyOf].first.Size,
                           bytes[AValueOf].second.Data.get(), bytes[AValueOf].second.Size};
  };
  TKeptKeys kept;
  TRecordFilter filter(kept, TRecordChecks{true});
  filter.Take(record(0, 1));  // a bad copy of key 0, then a good one
  filter.Take(record(0, 0));
  filter.Take(record(2, 2));  // a good copy of key 2, then another good one
  filter.Take(record(2, 0));
  filter.Take(record(1, 1));  // key 1 only bad
  // All five records taken count as salvaged. Kept counts keys, not good copies: three copies
  // pass, one for key 0 and two for key 2, but that makes two keys.
  EXPECT_EQ(filter.Salvaged(), 5);
  EXPECT_EQ(filter.Kept(), 2);
  const std::vector<TDroppedRecord> dropped = filter.DroppedToFetch();
  ASSERT_EQ(dropped.size(), 1u);
  EXPECT_EQ(dropped[0].KeyHex, std::next(records.begin())->first);
}

TEST(TileDatabaseWriter, ALaterRecordUnderAKeyReplacesTheEarlier) {
  TempDir dir;
  const std::string file = dir.Write("x.sdb", "");
  {
    TTileDatabaseWriter writer(file, 1024);
    const uint8_t key[8] = {0, 0, 0, 0, 0, 0, 0, 1};
    const uint8_t first[2] = {0xaa, 0xaa};
    const uint8_t second[2] = {0xbb, 0xbb};
    // Put tells whether it replaced something: false while the key is new, true once it is
    // present.
    EXPECT_FALSE(writer.Put({key, 8, first, 2}));
    EXPECT_TRUE(writer.Put({key, 8, second, 2}));
    EXPECT_TRUE(writer.Has(key, 8));
    // Has looks among the keys, so the bytes of a stored value are not found.
    EXPECT_FALSE(writer.Has(second, 2));
    // The file is dumped only after Finish and the end of the writer's scope, when nothing is left
    // to be written.
    writer.Finish();
  }
  EXPECT_EQ(DumpedRecords(file), (TRecordMap{{"0000000000000001", "bbbb"}}));
}

}  // namespace
