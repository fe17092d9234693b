// quillverify --content on a cache of real tile databases that hold sound and broken
// PNG, JPEG and WebP tiles with right checksums: it finds exactly the tiles whose bodies
// the formats' peers reject and those whose body is not as long as its TileSize, and
// --report lists them; --deep alone finds none.
#include "ContentCache.h"
#include "VerifyProgramFixture.h"
#include "u_VerifyResult.h"

namespace {

TEST_F(VerifyProgramTest, ContentFindsExactlyWhatThePeersRejectAndTheTileSizeCases) {
  TContentCache cache(FRoot, FDir);
  ASSERT_TRUE(cache.Make());
  const TKeysByFile expected = cache.ExpectedBad();
  ASSERT_EQ(expected.size(), 3u);
  EXPECT_GT(cache.PngBytesAfterTheEndRejected(), 0);
  const std::vector<TContentFile> files = TContentCache::Files();

  const TProcessResult deep = Verify({"--deep", "--report", FDir / "deep.csv"});
  ASSERT_EQ(deep.ExitCode, 0) << deep.Err;
  EXPECT_EQ(deep.Out, "Verified: 5 OK: 5 Error: 0 Busy: 0 Aborted: 0 Skipped: 0\n");
  EXPECT_EQ(ReadFileText(FDir / "deep.csv"), "File,Key,Reason\n");

  const TProcessResult content = Verify({"--all", "--content", "--report", FDir / "bad.csv"});
  ASSERT_EQ(content.ExitCode, kExitDamageFound) << content.Err;
  EXPECT_EQ(content.Err, "");
  EXPECT_NE(content.Out.find("Verified: 5 OK: 2 Error: 3 Busy: 0 Aborted: 0 Skipped: 0\n"),
            std::string::npos)
      << content.Out;
  for (const TContentFile& file : files) {
    const auto record = Record(file.Rel);
    ASSERT_TRUE(record) << file.Rel;
    const auto bad = expected.find(file.Rel);
    const int32_t count = bad == expected.end() ? 0 : static_cast<int32_t>(bad->second.size());
    EXPECT_EQ(record->Status, count > 0 ? vsError : vsOK) << file.Rel;
    EXPECT_EQ(record->Result, count > 0 ? BadRecordsResult(count) : 0) << file.Rel;
  }
  std::map<std::string, std::string> reasons;
  EXPECT_EQ(ReportKeys(ReadFileText(FDir / "bad.csv"), reasons), expected);
  // The first tile of the PNG and JPEG files: a sound image under a wrong TileSize.
  EXPECT_EQ(
      reasons.at(std::string(files[0].Rel) + ",0000000000000000").rfind("Tile body truncated: ", 0),
      0u);
  EXPECT_EQ(reasons.at(std::string(files[1].Rel) + ",00000000000000000001")
                .rfind("Tile body too long: ", 0),
            0u);
}

}  // namespace
