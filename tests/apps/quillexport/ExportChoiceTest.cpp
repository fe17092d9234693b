// The rules an export decides by: which tile of several at a position is exported, which
// positions a rectangle of the lowest zoom level takes deeper down, and what the tiles
// come to (format, bounds).
#include <gtest/gtest.h>

#include "u_ExportTally.h"
#include "u_TileChoice.h"
#include "u_TileSelection.h"

namespace {

// Returns the file of the tile the choice keeps when the tiles are offered in turn.
uint32_t Kept(const std::vector<TChosenTile>& ATiles) {
  TTileChoice choice;
  TChosenTile* entry = nullptr;
  for (const TChosenTile& tile : ATiles) {
    bool isNew = false;
    if (TChosenTile* chosen = choice.Offer({5, 3, 4}, tile, isNew)) {
      *chosen = tile;
      entry = chosen;
    }
  }
  EXPECT_EQ(choice.Size(), 1u);
  return entry->File;
}

TEST(TileChoice, KeepsTheNewestThenTheHighestVersionThenTheFirstFileWhateverTheOrder) {
  const TChosenTile older{45000.0, 9, 1}, newer{45001.0, 1, 2};
  const TChosenTile low{45000.0, 1, 1}, high{45000.0, 2, 2};
  const TChosenTile first{45000.0, 1, 3}, second{45000.0, 1, 4};
  EXPECT_EQ(Kept({older, newer}), 2u);
  EXPECT_EQ(Kept({newer, older}), 2u);
  EXPECT_EQ(Kept({low, high}), 2u);
  EXPECT_EQ(Kept({high, low}), 2u);
  EXPECT_EQ(Kept({first, second}), 3u);
  EXPECT_EQ(Kept({second, first}), 3u);
}

TEST(TileChoice, TellsANewPositionFromATakenOne) {
  TTileChoice choice;
  bool isNew = false;
  const TChosenTile tile{45000.0, 0, 0};
  ASSERT_NE(choice.Offer({31, INT32_MAX, INT32_MAX}, tile, isNew), nullptr);
  EXPECT_TRUE(isNew);
  EXPECT_NE(choice.Offer({0, 0, 0}, tile, isNew), nullptr);
  EXPECT_TRUE(isNew);
  EXPECT_EQ(choice.Offer({31, INT32_MAX, INT32_MAX}, tile, isNew), nullptr);
  EXPECT_FALSE(isNew);
  EXPECT_EQ(choice.Size(), 2u);
}

TEST(TileSelection, ScalesTheRectangleForDeeperZoomLevels) {
  TExportOptions options;
  options.Zoom = {2, 4};
  options.Bbox = TTileRect{1, 2, 1, 3};
  const TTileSelection selection(options);
  EXPECT_FALSE(selection.TakesPosition({1, 0, 1}));  // above the levels asked
  EXPECT_TRUE(selection.TakesPosition({2, 1, 2}));
  EXPECT_FALSE(selection.TakesPosition({2, 2, 2}));
  EXPECT_TRUE(selection.TakesPosition({4, 4, 8}));   // the first of tile 1,2's 4 x 4
  EXPECT_TRUE(selection.TakesPosition({4, 7, 15}));  // the last of tile 1,3's
  EXPECT_FALSE(selection.TakesPosition({4, 8, 8}));
  EXPECT_FALSE(selection.TakesPosition({4, 3, 8}));
  EXPECT_FALSE(selection.TakesPosition({5, 8, 16}));  // below them
}

TEST(ExportTally, GivesTheBoundsOfTheTilesOnTheWebMercatorGrid) {
  TExportTally world;
  EXPECT_EQ(world.Bounds(), "");
  EXPECT_FALSE(world.Zooms());
  world.Add({0, 0, 0}, TTileImageType::Png);
  EXPECT_EQ(world.Bounds(), "-180,-85.05112877980659,180,85.05112877980659");

  TExportTally tally;
  tally.Add({3, 2, 2}, TTileImageType::Png);   // 90 W to 45 W, 66.5 N to 41 N
  tally.Add({4, 8, 5}, TTileImageType::Jpeg);  // 0 to 22.5 E, 55.8 N to 48.9 N
  EXPECT_EQ(tally.Bounds(), "-90,40.979898069620134,22.5,66.51326044311186");
  ASSERT_TRUE(tally.Zooms());
  EXPECT_EQ(tally.Zooms()->Min, 3);
  EXPECT_EQ(tally.Zooms()->Max, 4);
}

TEST(ExportTally, TakesTheMajoritysFormatAndTellsAMixture) {
  TExportTally tally;
  EXPECT_EQ(tally.Majority(), TTileImageType::Png);
  tally.Add({1, 0, 0}, TTileImageType::Jpeg);
  EXPECT_EQ(tally.Majority(), TTileImageType::Jpeg);
  EXPECT_EQ(tally.Mixture(), "");
  tally.Add({1, 1, 0}, TTileImageType::Png);
  EXPECT_EQ(tally.Majority(), TTileImageType::Png);  // of equal counts the first type
  tally.Add({1, 1, 1}, TTileImageType::Unknown);
  EXPECT_EQ(tally.Mixture(), "1 png, 1 jpg, 1 application/octet-stream");
  tally.Replace(TTileImageType::Png, TTileImageType::Jpeg);
  EXPECT_EQ(tally.Majority(), TTileImageType::Jpeg);
  EXPECT_EQ(tally.Mixture(), "2 jpg, 1 application/octet-stream");
  EXPECT_EQ(tally.Tiles(), 3);
}

}  // namespace
