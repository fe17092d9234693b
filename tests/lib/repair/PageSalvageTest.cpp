// The salvage of damaged tile databases by their pages, on real files damaged page by
// page and byte by byte, against the hand pipeline `db5.3_dump -r F | quillscrub`: it
// keeps at least the records the pipeline keeps, and only records the file held.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "CaseName.h"
#include "RepairTestSupport.h"
#include "TempDir.h"
#include "TileDatabase.h"
#include "u_BtreeMetaPage.h"
#include "u_ByteOrder.h"
#include "u_HexText.h"
#include "u_PageSalvage.h"
#include "u_SalvageJob.h"
#include "u_TileFileVerifier.h"

namespace {

// Byte offsets in a page: the next page of an overflow chain, the item count, where the
// items begin (an overflow page's data size), the page type; the item index at 26.
constexpr size_t kNextAt = 16;
constexpr size_t kEntriesAt = 20;
constexpr size_t kFreeOffsetAt = 22;
constexpr size_t kTypeAt = 25;
constexpr size_t kIndexAt = 26;
constexpr uint8_t kLeafPage = 5;
constexpr uint8_t kOverflowPage = 7;
constexpr const char* kLostReason = "Value unreadable: page ";

// The bytes of a database file, page by page.
class TPages {
 public:
  TPages(std::string ABytes, uint32_t APageSize) : FBytes(std::move(ABytes)), FSize(APageSize) {}

  const std::string& Bytes() const { return FBytes; }
  size_t Count() const { return FBytes.size() / FSize; }
  // Returns the first page of the type, 0 when there is none.
  uint32_t First(uint8_t AType) const {
    for (uint32_t page = 1; page < Count(); ++page) {
      if (static_cast<uint8_t>(FBytes[page * FSize + kTypeAt]) == AType) return page;
    }
    return 0;
  }
  template <typename T>
  void Put(uint32_t APage, size_t AOffset, T AValue) {
    WriteHostOrder(&FBytes[APage * FSize + AOffset], AValue);
  }
  template <typename T>
  T Get(uint32_t APage, size_t AOffset) const {
    return ReadHostOrder<T>(&FBytes[APage * FSize + AOffset]);
  }
  void Overwrite(uint32_t APage) {
    for (size_t i = 0; i < FSize; i += 4) Put<uint32_t>(APage, i, 0xefbeadde);
  }

 private:
  std::string FBytes;
  const uint32_t FSize;
};

class PageSalvageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Values of 300 to 2,500 bytes lie on one to three overflow pages; tile 20 is bad.
    ASSERT_TRUE(MakeTileFile(FOriginal, {"--records", "24", "--min-body", "300", "--max-body",
                                         "2500", "--meta", "--bad-checksums", "20"}));
    FAll = DumpedRecords(FOriginal);
    FSound = ScrubbedSalvage(FOriginal);
    ASSERT_EQ(FSound.size(), 24u);
  }

  TPages Pages() const { return TPages(ReadFileText(FOriginal), PageSizeOfFile(FOriginal)); }

  // Salvages a copy of the file holding ABytes; the records it kept go to AKept.
  TSalvageReply Salvage(const std::string& ABytes, TRecordMap& AKept) {
    FDir.Write("damaged.sdb", ABytes);
    TSalvageRequest request;
    request.FileName = FDir / "damaged.sdb";
    request.Target = FDir.Write("target.sdb", "");
    const TSalvageReply reply = RunSalvageJob(request);
    AKept = DumpedRecords(request.Target);
    EXPECT_EQ(VerifyTileDatabase(request.Target, TRecordChecks{true}).Status, vsOK);
    return reply;
  }

  // Expects every record kept to be one the file held, under the same key.
  void ExpectOnlyHeldRecords(const TRecordMap& AKept) const {
    for (const auto& [key, value] : AKept) {
      const auto held = FAll.find(key);
      EXPECT_TRUE(held != FAll.end() && held->second == value) << "not held: " << key;
    }
  }

  TempDir FDir;
  const std::string FOriginal = FDir / "original.sdb";
  TRecordMap FAll;    // what the file holds
  TRecordMap FSound;  // what the pipeline keeps of the sound file
};

TEST_F(PageSalvageTest, EveryPageOverwrittenInTurnKeepsAtLeastWhatThePipelineKeeps) {
  const TPages sound = Pages();
  ASSERT_GT(sound.Count(), 30u);
  for (uint32_t page = 0; page < sound.Count(); ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    TPages damaged = sound;
    damaged.Overwrite(page);
    FDir.Write("piped.sdb", damaged.Bytes());
    const TRecordMap least = ScrubbedSalvage(FDir / "piped.sdb");
    TRecordMap kept;
    const TSalvageReply reply = Salvage(damaged.Bytes(), kept);
    ASSERT_EQ(reply.Error, "");
    EXPECT_TRUE(std::includes(kept.begin(), kept.end(), least.begin(), least.end()))
        << kept.size() << " kept, the pipeline " << least.size();
    ExpectOnlyHeldRecords(kept);
  }
}

// The first overflow page that its chain goes on from, and the first leaf page of the file.
uint32_t Chain(const TPages& APages) {
  for (uint32_t page = 1; page < APages.Count(); ++page) {
    if (APages.Get<uint8_t>(page, kTypeAt) == kOverflowPage &&
        APages.Get<uint32_t>(page, kNextAt) != 0)
      return page;
  }
  return 0;
}
uint32_t Leaf(const TPages& APages) { return APages.First(kLeafPage); }

// A record whose value is lost is dropped and named for the report with its key, beside
// the one that fails the checks.
TEST_F(PageSalvageTest, ALostValueIsNamedWithItsKey) {
  TPages pages = Pages();
  pages.Put<uint32_t>(Chain(pages), kNextAt, Chain(pages));
  TRecordMap kept;
  const TSalvageReply reply = Salvage(pages.Bytes(), kept);
  ASSERT_EQ(reply.Error, "");
  ASSERT_EQ(reply.Dropped.size(), 2u);
  EXPECT_EQ(reply.Salvaged, static_cast<int64_t>(FAll.size()));
  EXPECT_EQ(reply.Kept, static_cast<int64_t>(FSound.size() - 1));
  const auto lost =
      std::find_if(reply.Dropped.begin(), reply.Dropped.end(),
                   [](const TDroppedRecord& r) { return r.Reason.rfind(kLostReason, 0) == 0; });
  ASSERT_NE(lost, reply.Dropped.end());
  EXPECT_EQ(lost->Reason, kLostReason + std::to_string(Chain(pages)) + " is damaged");
  EXPECT_EQ(FSound.count(lost->KeyHex), 1u);
  EXPECT_EQ(kept.count(lost->KeyHex), 0u);
}

struct TPatchCase {
  const char* Name;
  std::function<void(TPages&)> Patch;
  size_t Missing;  // records not handed on
  size_t Lost;     // of those, the ones named as unreadable with their key
};

class PagePatchTest : public PageSalvageTest, public ::testing::WithParamInterface<TPatchCase> {};

// The page reader alone, on the file with one patch: the records it hands on, and the
// keys of those it names as lost.
TEST_P(PagePatchTest, MissesOnlyTheRecordsItTouchesAndNamesTheLost) {
  const TPatchCase& c = GetParam();
  TPages pages = Pages();
  c.Patch(pages);
  const std::string file = FDir.Write("damaged.sdb", pages.Bytes());
  TRecordMap found;
  std::vector<std::string> lost;
  const std::optional<TSalvageOutcome> outcome = SalvagePages(
      file,
      [&found](const TSalvagedRecord& ARecord) {
        found[BytesToHex(ARecord.Key, ARecord.KeySize)] =
            BytesToHex(ARecord.Value, ARecord.ValueSize);
      },
      [&lost](const uint8_t* AKey, int32_t AKeySize, const std::string& AReason) {
        EXPECT_EQ(AReason.rfind(kLostReason, 0), 0u) << AReason;
        lost.push_back(BytesToHex(AKey, AKeySize));
      });
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->Code, 0);
  EXPECT_EQ(found.size(), FAll.size() - c.Missing);
  EXPECT_TRUE(std::includes(FAll.begin(), FAll.end(), found.begin(), found.end()));
  ASSERT_EQ(lost.size(), c.Lost);
  for (const std::string& key : lost) EXPECT_EQ(FAll.count(key), 1u) << key;
}

INSTANTIATE_TEST_SUITE_P(
    Patches, PagePatchTest,
    ::testing::Values(
        TPatchCase{"OverflowChainLoops",
                   [](TPages& p) { p.Put<uint32_t>(Chain(p), kNextAt, Chain(p)); }, 1, 1},
        TPatchCase{"OverflowChainLeavesTheFile",
                   [](TPages& p) { p.Put<uint32_t>(Chain(p), kNextAt, 0x7fffffff); }, 1, 1},
        TPatchCase{"LastOverflowPageLeadsOutOfTheFile",
                   [](TPages& p) {
                     uint32_t last = Chain(p);
                     while (p.Get<uint32_t>(last, kNextAt) != 0)
                       last = p.Get<uint32_t>(last, kNextAt);
                     p.Put<uint32_t>(last, kNextAt, 0x7fffffff);
                   },
                   0, 0},
        TPatchCase{"OverflowPageClaimsMoreThanItHolds",
                   [](TPages& p) { p.Put<uint16_t>(Chain(p), kFreeOffsetAt, 0xffff); }, 1, 1},
        TPatchCase{"ValueOutsideItsPage",
                   [](TPages& p) { p.Put<uint16_t>(Leaf(p), kIndexAt + 2, 0xfff0); }, 1, 1},
        TPatchCase{"ItemCountPastTheIndex",
                   [](TPages& p) { p.Put<uint16_t>(Leaf(p), kEntriesAt, 0xffff); }, 0, 0},
        TPatchCase{"ItemCountAndItemsStartDamaged",
                   [](TPages& p) {
                     p.Put<uint16_t>(Leaf(p), kEntriesAt, 0xffff);
                     p.Put<uint16_t>(Leaf(p), kFreeOffsetAt, 0xffff);
                   },
                   0, 0},
        TPatchCase{"RecordLeftInTheFreeSpaceUnderADamagedCount",
                   [](TPages& p) {
                     // Record 0 lost from its place; a copy of it below where a count
                     // too large ends the index, as a split leaves old items behind.
                     const uint32_t leaf = Leaf(p);
                     const auto count = p.Get<uint16_t>(leaf, kEntriesAt);
                     const size_t copy = kIndexAt + 2 * count + 8;
                     for (size_t item = 0; item < 2; ++item) {
                       const auto at = p.Get<uint16_t>(leaf, kIndexAt + 2 * item);
                       for (size_t b = 0; b < 12; ++b)
                         p.Put<uint8_t>(leaf, copy + 12 * item + b, p.Get<uint8_t>(leaf, at + b));
                       p.Put<uint16_t>(leaf, kIndexAt + 2 * (count + item), copy + 12 * item);
                     }
                     p.Put<uint16_t>(leaf, kIndexAt + 2, 0xfff0);
                     p.Put<uint16_t>(leaf, kEntriesAt, count + 40);
                   },
                   0, 1},
        TPatchCase{"DeletedRecordStaysDeleted",
                   [](TPages& p) {
                     const auto at = p.Get<uint16_t>(Leaf(p), kIndexAt);
                     p.Put<uint8_t>(Leaf(p), at + 2, p.Get<uint8_t>(Leaf(p), at + 2) | 0x80);
                   },
                   1, 0}),
    TCaseName());

}  // namespace
