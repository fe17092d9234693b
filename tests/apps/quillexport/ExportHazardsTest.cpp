// quillexport where things go wrong: a damaged file and a file on which the worker
// crashes cost only their tiles; a run killed or stopped while it writes leaves the
// MBTiles file as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "CaseName.h"
#include "ExportProgramFixture.h"

namespace {

using namespace std::chrono_literals;

// Folder z6 holds zoom level 5, one level deeper than the tiles MakeCache writes, so the test can
// tell the extra files' tiles from the cache's by zoom level alone.
constexpr const char* kDamaged = "z6/0/0/0.0.sdb";
constexpr const char* kCrashing = "z6/0/0/1.0.sdb";

TEST_F(ExportProgramTest, ADamagedFileAndACrashingOneCostOnlyTheirTiles) {
  MakeCache();
  std::vector<TTestTile> many;
  // The tiles fill rows of 32 columns, so 400 of them reach row 12. The blue value wraps at 256,
  // which makes tile 256 look like tile 0, but neighbours always differ.
  for (int i = 0; i < 400; ++i)
    many.push_back({{i % 32, i / 32}, SolidPng({0, 0, static_cast<uint8_t>(i)})});
  ASSERT_TRUE(MakeTestTileFile(Path(kDamaged), many) && DamageMiddlePage(Path(kDamaged)));
  ASSERT_TRUE(MakeTestTileFile(Path(kCrashing), {{{20, 20}, SolidPng(kGreen)}}));
  // The variable names the file by its path relative to the cache root, while the messages checked
  // below give the full path.
  const TProcessResult run =
      Export({"--jobs", "2"}, {std::string("QUILLEXPORT_TEST_CRASH_ON=") + kCrashing});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(run.Err.find("quillexport: cannot read " + Path(kCrashing) +
                         ": the worker ended without an answer (signal 6, Aborted)\n"),
            std::string::npos)
      << run.Err;
  EXPECT_NE(run.Err.find("quillexport: cannot read " + Path(kDamaged) + ": "), std::string::npos)
      << run.Err;
  // Every tile of the sound files, and of the damaged one only tiles as they were put in.
  std::vector<TExportedTile> tiles = MbtilesTiles();
  // Moves the cache's own tiles to the front; deep is then the first tile of zoom level 5. The
  // partition need not keep the order, hence the sort before the comparison with AllTiles.
  const auto deep = std::partition(tiles.begin(), tiles.end(), [](const TExportedTile& ATile) {
    return std::get<0>(ATile) < 5;
  });
  const size_t fromDamaged = static_cast<size_t>(tiles.end() - deep);
  for (auto tile = deep; tile != tiles.end(); ++tile) {
    const auto& [zoom, column, row, bytes] = *tile;
    // Undoes the numbering used to fill the list: tile 70 went to column 6, row 2, and 2 * 32 + 6
    // is 70 again.
    EXPECT_EQ(bytes, many[static_cast<size_t>(row * 32 + column)].Body) << column << "," << row;
  }
  // At least one tile must be lost, or the damage was not met at all. How many survive is left
  // open, even none, so the summary below computes its count and its highest zoom level from
  // fromDamaged.
  EXPECT_LT(fromDamaged, many.size());
  tiles.erase(deep, tiles.end());
  std::sort(tiles.begin(), tiles.end());
  EXPECT_EQ(tiles, AllTiles());
  // The 5 are the tiles of AllTiles and the 3 dropped records are the bad ones of kPlain3. The
  // damaged file counts as skipped, not among the 3 files, even if some of its tiles were
  // exported.
  EXPECT_EQ(run.Out, "Exported: " + std::to_string(5 + fromDamaged) +
                         " tiles from 3 files (zoom 3-" + (fromDamaged > 0 ? "5" : "4") +
                         ") Skipped files: 2 Dropped records: 3\n");
  EXPECT_EQ(Sql("PRAGMA integrity_check"), "ok\n");
}

// An output that cannot be written is said before anything is read.
TEST_F(ExportProgramTest, RefusesAnOutputItCannotWrite) {
  MakeCache();
  std::filesystem::create_directories(FDir / "folder");
  FDir.Write("file", "x");
  // Three outputs that must be refused: a directory where a file is needed, a file where a
  // directory is needed, and a tile file of the cache itself.
  const struct {
    std::string Out;
    std::string Format;
    std::string Err;
  } cases[] = {
      {FDir / "folder", "mbtiles",
       "quillexport: [EInOutError] cannot write " + FDir / "folder" + ": not a regular file\n"},
      {FDir / "file", "folder",
       "quillexport: [EInOutError] cannot write " + FDir / "file" + "/: Not a directory\n"},
      {Path(kPlain3), "mbtiles",
       "quillexport: [Exception] the output is a tile file: " + Path(kPlain3) + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Out);
    // Export passes FOut as its last argument, so the case's output has to be set before the call.
    FOut = c.Out;
    const TProcessResult run = Export({"--format", c.Format});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, c.Err);
    EXPECT_EQ(run.Out, "");
  }
  EXPECT_EQ(ReadFileText(FDir / "file"), "x");
}

// One way to stop a run, with the exit code and the leftovers expected of it.
struct TStopCase {
  const char* Name;
  int Signal;
  int ExitCode;
  size_t Left;  // temporary files the run leaves
};

class ExportStopTest : public ExportProgramTest, public ::testing::WithParamInterface<TStopCase> {
 protected:
  std::vector<std::string> Temporaries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(FDir.Path())) {
      const std::string name = entry.path().filename().string();
      // With a start position of 0, rfind can match only at the beginning of the name, so this is
      // a prefix test.
      if (name.rfind("sat.mbtiles.quillexport-incomplete-", 0) == 0) names.push_back(name);
    }
    return names;
  }
};

TEST_P(ExportStopTest, LeavesTheMbtilesFileAsItWas) {
  const TStopCase& c = GetParam();
  MakeCache();
  FDir.Write("sat.mbtiles", "old");
  {
    // Three files at 300 ms a page on one worker: far longer than it takes to see the
    // temporary file.
    TChildProcess program({BuiltProgram("quillexport"), "--jobs", "1", FRoot, FOut},
                          InFolder(FDir.Path().string(), {"QUILLEXPORT_TEST_PAUSE_MS=300"}));
    // The deadline keeps the test from waiting forever if the program ends or fails before it
    // creates its temporary file; the assertion after the loop then reports it.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (Temporaries().empty() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(10ms);
    ASSERT_EQ(Temporaries().size(), 1u);
    // Longer than the pause of one page, so the signal comes while the export is under way and not
    // just as the file appears.
    std::this_thread::sleep_for(400ms);
    program.Signal(c.Signal);
    const TProcessResult run = program.Wait();
    EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Err;
  }
  EXPECT_EQ(ReadFileText(FOut), "old");
  EXPECT_EQ(Temporaries().size(), c.Left);
  // A later run must succeed and write the full export even beside the temporary file that the
  // killed run left.
  const TProcessResult next = Export({});
  EXPECT_EQ(next.ExitCode, 0) << next.Err;
  EXPECT_EQ(MbtilesTiles(), AllTiles());
}

// SIGKILL cannot be caught, so the program has no chance to remove its temporary file and one
// stays. After SIGINT it must clean up and end with 130, which is 128 + 2.
INSTANTIATE_TEST_SUITE_P(Cases, ExportStopTest,
                         ::testing::Values(TStopCase{"Kill", SIGKILL, 128 + SIGKILL, 1},
                                           TStopCase{"CtrlC", SIGINT, 130, 0}),
                         TCaseName());

}  // namespace
