// The fixture of the tests of the real quillexport: a cache of real tile databases with
// real PNG and JPEG tiles, and the tiles an export of it must hold.
//
// Zoom level 3 (folder z4): 0.0.sdb holds red at 2,2 and green at 3,2, a record with a
// bad checksum at 3,3, one outside the grid at 9,1, one without a body at 4,2 and the
// meta record; 0.0.sdbv holds yellow (version 1) and the newer magenta (version 2) at
// 1,1, an older cyan at 2,2 and a newer white at 3,2; 0.0.tne marks a tile at 0,0.
// Zoom level 4 (folder z5): 0.0.sdb holds red at 7,5 (London) and a blue JPEG at 8,5.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "ProcessRunner.h"
#include "TempDir.h"
#include "TileImages.h"
#include "TileRecords.h"

inline constexpr TColour kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0},
    kMagenta{255, 0, 255}, kCyan{0, 255, 255}, kWhite{255, 255, 255};

inline constexpr const char* kPlain3 = "z4/0/0/0.0.sdb";
inline constexpr const char* kVersioned3 = "z4/0/0/0.0.sdbv";
inline constexpr const char* kPlain4 = "z5/0/0/0.0.sdb";

// A tile of the export: zoom level, column, row from the north, and its bytes.
using TExportedTile = std::tuple<int, int, int, std::string>;

class ExportProgramTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& ARel) const { return FRoot + ARel; }

  void MakeCache() {
    TTestTile bad({3, 3}, SolidPng(kRed));
    bad.BadChecksum = true;
    ASSERT_TRUE(MakeTestTileFile(Path(kPlain3),
                                 {{{2, 2}, SolidPng(kRed), 45000},
                                  {{3, 2}, SolidPng(kGreen), 45000},
                                  bad,
                                  {{9, 1}, SolidPng(kRed)},
                                  {{4, 2}, ""}},
                                 true));
    ASSERT_TRUE(MakeTestTileFile(Path(kVersioned3), {{{1, 1}, SolidPng(kYellow), 45000, 1},
                                                     {{1, 1}, SolidPng(kMagenta), 45010, 2},
                                                     {{2, 2}, SolidPng(kCyan), 44000, 1},
                                                     {{3, 2}, SolidPng(kWhite), 46000, 1}}));
    ASSERT_TRUE(MakeTestTileFile(Path("z4/0/0/0.0.tne"), {{{0, 0}, SolidPng(kRed)}}));
    ASSERT_TRUE(
        MakeTestTileFile(Path(kPlain4), {{{7, 5}, SolidPng(kRed)}, {{8, 5}, SolidJpeg(kBlue)}}));
  }

  // The tiles an export of the whole cache holds.
  static std::vector<TExportedTile> AllTiles() {
    return {{3, 1, 1, SolidPng(kMagenta)},
            {3, 2, 2, SolidPng(kRed)},
            {3, 3, 2, SolidPng(kWhite)},
            {4, 7, 5, SolidPng(kRed)},
            {4, 8, 5, SolidJpeg(kBlue)}};
  }

  TProcessResult Export(std::vector<std::string> AArgs, const std::vector<std::string>& AEnv = {}) {
    AArgs.insert(AArgs.begin(), BuiltProgram("quillexport"));
    AArgs.push_back(FRoot);
    AArgs.push_back(FOut);
    return RunProcess(AArgs, InFolder(FDir.Path().string(), AEnv));
  }

  // Returns the rows of ASql on the MBTiles file through the sqlite3 shell, one a line,
  // the columns between ASeparator.
  std::string Sql(const std::string& ASql, const std::string& ASeparator = "|") const {
    return RunProcess({"sqlite3", "-readonly", "-separator", ASeparator, FOut, ASql}).Out;
  }

  // Returns the tiles of the MBTiles file, rows turned back to count from the north.
  std::vector<TExportedTile> MbtilesTiles() const {
    std::vector<TExportedTile> tiles;
    std::istringstream rows(
        Sql("SELECT zoom_level, tile_column, (1 << zoom_level) - 1 - tile_row, hex(tile_data) "
            "FROM tiles ORDER BY 1, 2, 3",
            " "));
    int zoom = 0, column = 0, row = 0;
    std::string hex;
    while (rows >> zoom >> column >> row >> hex) {
      std::string bytes;
      for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
      tiles.emplace_back(zoom, column, row, bytes);
    }
    return tiles;
  }

  std::map<std::string, std::string> Metadata() const {
    std::map<std::string, std::string> rows;
    std::istringstream lines(Sql("SELECT name, value FROM metadata"));
    for (std::string line; std::getline(lines, line);)
      rows[line.substr(0, line.find('|'))] = line.substr(line.find('|') + 1);
    return rows;
  }

  TempDir FDir;
  const std::string FRoot = FDir / "sat/";
  std::string FOut = FDir / "sat.mbtiles";
};
