// Shared pieces of the verify cache tests: a temporary folder that is also the current
// folder (where the store looks for "db_verify.sql"), tile files in it, and the sqlite3
// command-line tool run on the database without the store.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ProcessRunner.h"
#include "TempDir.h"
#include "u_CacheScan.h"

class VerifyCacheFixture : public ::testing::Test {
 protected:
  static constexpr const char* kDbName = kVerifyCacheFileName;

  // Writes a tile file at the relative name ARel; returns its full path.
  std::string Tile(const std::string& ARel, const std::string& AContent = "tile") const {
    return FDir.Write(ARel, AContent);
  }

  // Runs the sqlite3 tool on the database with ASQL as its input; returns what it printed
  // (standard error included), rows as "a|b|c" lines.
  std::string Cli(const std::string& ASQL) const {
    TProcessSetup setup;
    setup.Input = ASQL;
    const TProcessResult run = RunProcess({"sqlite3", "-batch", FDir / kDbName}, setup);
    return run.Out + run.Err;
  }

  TempDir FDir;
  CurrentDirGuard FCwd{FDir.Path()};
};
