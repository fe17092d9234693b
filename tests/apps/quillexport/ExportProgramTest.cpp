// quillexport as a user runs it, on a cache of real tile databases with real PNG and JPEG
// tiles: the MBTiles file it writes read back by the sqlite3 shell and by GDAL, the
// folder of z/x/y files, and the options that choose the tiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "CaseName.h"
#include "ExportProgramFixture.h"

namespace {

// Gives a tile's key as it appears in the report's Key column. Callers pass the point with an
// empty body, even for 3,3, whose record holds a picture.
std::string KeyHex(const TTestTile& ATile) {
  const std::string key = TestTileKey(ATile);
  return BytesToHex(reinterpret_cast<const uint8_t*>(key.data()), key.size());
}

TEST_F(ExportProgramTest, WritesTheTilesThatPassTheChecksWithTheMetadataAndTheIndex) {
  MakeCache();
  // An earlier file stands at the output path, so the test also shows that a successful export
  // replaces it.
  FDir.Write("sat.mbtiles", "old");
  const std::string report = FDir / "dropped.csv";
  const TProcessResult run = Export({"--report", report});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  // The three files are the two .sdb and the .sdbv; the .tne file is not counted and its mark at
  // 0,0 gives no tile. Tiles that lose to a newer one at the same position, such as green to white
  // at 3,2, do not count as dropped.
  EXPECT_EQ(run.Out,
            "Exported: 5 tiles from 3 files (zoom 3-4) Skipped files: 0 Dropped records: 3\n");
  EXPECT_EQ(run.Err,
            "quillexport: the tiles are of mixed formats (4 png, 1 jpg); the metadata says png\n");
  EXPECT_EQ(MbtilesTiles(), AllTiles());
  // The bounds join both zoom levels. West is the left edge of column 1 at level 3, -180 + 45 =
  // -135; east is the right edge of column 8 at level 4, -180 + 9 * 22.5 = 22.5. The south edge is
  // the same for row 2 of level 3 and row 5 of level 4.
  const std::map<std::string, std::string> metadata = {
      {"name", "sat"},
      {"format", "png"},
      {"minzoom", "3"},
      {"maxzoom", "4"},
      {"bounds", "-135,40.979898069620134,22.5,79.17133464081945"},
      {"type", "baselayer"}};
  EXPECT_EQ(Metadata(), metadata);
  EXPECT_EQ(Sql("PRAGMA integrity_check"), "ok\n");
  EXPECT_EQ(Sql("SELECT sql FROM sqlite_master WHERE type = 'index'"),
            "CREATE UNIQUE INDEX tile_index ON tiles (zoom_level, tile_column, tile_row)\n");
  const std::string csv = ReadFileText(report);
  // The expected text stops at 0x, so the test does not depend on the checksum values that follow.
  const std::string prefix = std::string("File,Key,Reason\n") + kPlain3 + "," +
                             KeyHex({{3, 3}, ""}) + ",Read value error - bad checksumm: 0x";
  EXPECT_EQ(csv.substr(0, prefix.size()), prefix);
  EXPECT_NE(csv.find(std::string(kPlain3) + "," + KeyHex({{4, 2}, ""}) + ",Tile without a body\n"),
            std::string::npos);
  EXPECT_NE(csv.find(std::string(kPlain3) + "," + KeyHex({{9, 1}, ""}) +
                     ",Tile 3/9/1 lies outside its zoom level's grid\n"),
            std::string::npos);
  // The header and one line for each of the three dropped records.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 4);
  // The cache folder, the export and the report. A temporary file left behind would make it four.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FDir.Path()), {}), 3);
}

// Returns the pixels gdal_translate gives of the rectangle WEST,NORTH,EAST,SOUTH of the
// export at full resolution, or at its overview AOverview.
std::vector<TColour> GdalPixels(const std::string& AFile, const std::vector<std::string>& AWindow,
                                int AOverview = -1) {
  const std::string ppm = AFile + ".ppm";
  // Only the first three bands are asked for: a PNM image has no room for the fourth band that the
  // export shows in GDAL.
  std::vector<std::string> args = {
      "gdal_translate", "-q",        "-of",     "PNM", "-b", "1", "-b", "2", "-b", "3",
      "-projwin_srs",   "EPSG:4326", "-projwin"};
  // The four window values must follow -projwin directly, so they go in before any further option.
  args.insert(args.end(), AWindow.begin(), AWindow.end());
  if (AOverview >= 0) args.insert(args.end(), {"-ovr", std::to_string(AOverview)});
  args.insert(args.end(), {AFile, ppm});
  const TProcessResult run = RunProcess(args);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  return PpmPixels(ReadFileText(ppm));
}

bool AllNear(const std::vector<TColour>& APixels, TColour AColour, int ATolerance) {
  // The check for empty is needed because all_of is true for an empty range, and pixels that could
  // not be read would pass as a match. The channels are widened to int before the subtraction, so
  // a negative difference comes out right.
  return !APixels.empty() && std::all_of(APixels.begin(), APixels.end(), [&](TColour APixel) {
    return std::abs(APixel.R - AColour.R) <= ATolerance &&
           std::abs(APixel.G - AColour.G) <= ATolerance &&
           std::abs(APixel.B - AColour.B) <= ATolerance;
  });
}

// GDAL opens the export as MBTiles with its zoom levels and bounds, finds the tile of
// London (zoom level 4, column 7, row 5 from the north) at London, and gives the pixels
// of the tiles put in, PNG and JPEG, at both zoom levels.
TEST_F(ExportProgramTest, GdalReadsTheTilesAtTheirPositions) {
  MakeCache();
  ASSERT_EQ(Export({}).ExitCode, 0);
  const TProcessResult info = RunProcess({"gdalinfo", FOut});
  ASSERT_EQ(info.ExitCode, 0) << info.Err;
  // GDAL takes zoom level 4 as full resolution. There the bounds cover columns 2 to 8 and rows 2
  // to 5, so 7 * 256 = 1792 by 4 * 256 = 1024 pixels. Level 3 is the overview of half that size.
  for (const char* line :
       {"Driver: MBTiles/MBTiles\n", "Size is 1792, 1024\n", "  ZOOM_LEVEL=4\n", "  minzoom=3\n",
        "  maxzoom=4\n", "  bounds=-135,40.979898069620134,22.5,79.17133464081945\n",
        "  Overviews: 896x512\n",
        "Upper Left  (-15028131.257,15028131.257) (135d 0' 0.00\"W, 79d10'16.80\"N)\n"}) {
    EXPECT_NE(info.Out.find(line), std::string::npos) << line << info.Out;
  }
  const TProcessResult london =
      RunProcess({"gdallocationinfo", "-valonly", "-wgs84", FOut, "-0.1276", "51.5072"});
  // One value for each band: red, green, blue and a fourth that is 255 where there is a tile.
  EXPECT_EQ(london.Out, "255\n0\n0\n255\n") << london.Err;
  // Each window lies well inside one tile, so no neighbour's pixels come in: -20 to -2.5 is within
  // column 7, which spans -22.5 to 0. PNG tiles must match exactly, while the JPEG tile may differ
  // by 4 because its compression loses detail.
  EXPECT_TRUE(AllNear(GdalPixels(FOut, {"-20", "55", "-2.5", "50"}), kRed, 0));
  EXPECT_TRUE(AllNear(GdalPixels(FOut, {"2.5", "55", "20", "50"}), kBlue, 4));
  // Overview 0 is zoom level 3, so these windows check the tiles 1,1, 2,2 and 3,2 of that level.
  EXPECT_TRUE(AllNear(GdalPixels(FOut, {"-130", "78", "-95", "68"}, 0), kMagenta, 0));
  EXPECT_TRUE(AllNear(GdalPixels(FOut, {"-85", "65", "-50", "42"}, 0), kRed, 0));
  EXPECT_TRUE(AllNear(GdalPixels(FOut, {"-40", "65", "-5", "42"}, 0), kWhite, 0));
}

TEST_F(ExportProgramTest, WritesAFolderOfZoomColumnRowFiles) {
  MakeCache();
  FOut = FDir / "tiles";
  const TProcessResult run = Export({"--format", "folder"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  // The same cache makes the MBTiles export report mixed formats. A folder must give no such
  // message, as each file carries its own extension.
  EXPECT_EQ(run.Err, "");
  EXPECT_EQ(run.Out,
            "Exported: 5 tiles from 3 files (zoom 3-4) Skipped files: 0 Dropped records: 3\n");
  std::vector<TExportedTile> tiles;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(FOut)) {
    // The recursive walk also yields the zoom and column directories.
    if (!entry.is_regular_file()) continue;
    const std::filesystem::path rel = std::filesystem::relative(entry.path(), FOut);
    const std::string row = rel.stem().string();
    // For 4/7/5.png the path's first part is the zoom level 4, the next the column 7, and the stem
    // the row 5. Rows count from the north here, so they need no turning as in MBTiles.
    tiles.emplace_back(std::stoi(rel.begin()->string()),
                       std::stoi(std::next(rel.begin())->string()), std::stoi(row),
                       ReadFileText(entry.path().string()));
    EXPECT_EQ(rel.extension(), std::get<3>(tiles.back()) == SolidJpeg(kBlue) ? ".jpg" : ".png");
  }
  // Directory iteration has no fixed order, while AllTiles is sorted by zoom level, column and
  // row.
  std::sort(tiles.begin(), tiles.end());
  EXPECT_EQ(tiles, AllTiles());
}

// Tiles must be listed by zoom level, column and row, the order in which MbtilesTiles reads them
// back.
struct TChoiceCase {
  const char* Name;
  std::vector<std::string> Args;
  std::vector<TExportedTile> Tiles;
  const char* Summary;
};

class ExportChoiceProgramTest : public ExportProgramTest,
                                public ::testing::WithParamInterface<TChoiceCase> {};

TEST_P(ExportChoiceProgramTest, ExportsTheTilesAsked) {
  const TChoiceCase& c = GetParam();
  MakeCache();
  const TProcessResult run = Export(c.Args);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, std::string(c.Summary) + "\n");
  EXPECT_EQ(MbtilesTiles(), c.Tiles);
}

// The rectangle 2,2,3,2 of level 3 becomes columns 4 to 7 and rows 4 to 5 at level 4, so 7,5 is
// taken and 8,5 is not. With version 1, yellow replaces the newer magenta at 1,1, yet the plain
// file's tiles still compete: its red at 2,2 is newer than the cyan of version 1, and the white of
// version 1 is newer than its green at 3,2.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportChoiceProgramTest,
    ::testing::Values(
        TChoiceCase{
            "OneZoomLevel",
            {"--zoom", "4"},
            {{4, 7, 5, SolidPng(kRed)}, {4, 8, 5, SolidJpeg(kBlue)}},
            "Exported: 2 tiles from 1 files (zoom 4-4) Skipped files: 0 Dropped records: 0"},
        TChoiceCase{
            "RectangleScaledDown",
            {"--zoom", "3-4", "--bbox", "2,2,3,2"},
            {{3, 2, 2, SolidPng(kRed)}, {3, 3, 2, SolidPng(kWhite)}, {4, 7, 5, SolidPng(kRed)}},
            "Exported: 3 tiles from 3 files (zoom 3-4) Skipped files: 0 Dropped records: 2"},
        TChoiceCase{
            "VersionOne",
            {"--tile-version", "1", "--zoom", "3"},
            {{3, 1, 1, SolidPng(kYellow)}, {3, 2, 2, SolidPng(kRed)}, {3, 3, 2, SolidPng(kWhite)}},
            "Exported: 3 tiles from 2 files (zoom 3-3) Skipped files: 0 Dropped records: 3"}),
    TCaseName());

// A file of zoom level 5 whose broken images have sound records: a PNG and a JPEG, each
// whole and cut short.
constexpr const char* kBroken5 = "z6/0/0/0.0.sdb";

// Keeps the first half, so the image still starts with a valid signature but its data ends early.
// The cut is made before the record is written, which is why the record itself stays sound.
std::string CutShort(const std::string& AImage) { return AImage.substr(0, AImage.size() / 2); }

struct TContentCase {
  const char* Name;
  std::vector<std::string> Args;
  std::vector<TExportedTile> Tiles;
  const char* Summary;
  std::vector<std::string> Report;  // the report's rows after its header
};

class ExportContentProgramTest : public ExportProgramTest,
                                 public ::testing::WithParamInterface<TContentCase> {};

// MakeCache is not called, so kBroken5 is the whole cache. Dropped images leave the exit code at
// 0, and the report is compared in full, which means just the header when nothing is dropped.
TEST_P(ExportContentProgramTest, ExportsOnlyTheSoundImagesWithContent) {
  const TContentCase& c = GetParam();
  ASSERT_TRUE(MakeTestTileFile(Path(kBroken5), {{{1, 1}, SolidPng(kRed)},
                                                {{2, 1}, CutShort(SolidPng(kGreen))},
                                                {{3, 1}, SolidJpeg(kBlue)},
                                                {{4, 1}, CutShort(SolidJpeg(kCyan))}}));
  const std::string report = FDir / "dropped.csv";
  std::vector<std::string> args = c.Args;
  args.insert(args.end(), {"--report", report});
  const TProcessResult run = Export(args);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, std::string(c.Summary) + "\n");
  EXPECT_EQ(MbtilesTiles(), c.Tiles);
  std::string rows = "File,Key,Reason\n";
  for (const std::string& row : c.Report) rows += row + "\n";
  EXPECT_EQ(ReadFileText(report), rows);
}

// The report row for a tile of kBroken5 dropped for AReason.
std::string BrokenRow(TPoint APoint, const std::string& AReason) {
  return std::string(kBroken5) + "," + KeyHex({APoint, ""}) + "," + AReason;
}

// The same file is exported twice. Without --content the cut images go out byte for byte, since
// their records are sound; with it the two are dropped and reported with the reason found while
// reading the image.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportContentProgramTest,
    ::testing::Values(
        TContentCase{
            "RecordChecksOnly",
            {},
            {{5, 1, 1, SolidPng(kRed)},
             {5, 2, 1, CutShort(SolidPng(kGreen))},
             {5, 3, 1, SolidJpeg(kBlue)},
             {5, 4, 1, CutShort(SolidJpeg(kCyan))}},
            "Exported: 4 tiles from 1 files (zoom 5-5) Skipped files: 0 Dropped records: 0",
            {}},
        TContentCase{
            "Content",
            {"--content"},
            {{5, 1, 1, SolidPng(kRed)}, {5, 3, 1, SolidJpeg(kBlue)}},
            "Exported: 2 tiles from 1 files (zoom 5-5) Skipped files: 0 Dropped records: 2",
            {BrokenRow({2, 1}, "PNG damaged: premature end of data"),
             BrokenRow({4, 1}, "JPEG damaged: Premature end of JPEG file")}}),
    TCaseName());

}  // namespace
