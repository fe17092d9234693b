// Shared pieces of the verify cache tests: a temporary folder that is also the current
// folder (where the store looks for "db_verify.sql"), tile files in it, and the sqlite3
// command-line tool run on the database without the store.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "TempDir.h"

// Returns AText quoted for the shell.
inline std::string ShellQuote(const std::string& AText) {
  std::string quoted = "'";
  for (const char c : AText) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

class VerifyCacheFixture : public ::testing::Test {
 protected:
  static constexpr const char* kDbName = "db_verify.db3";

  // Writes a tile file at the relative name ARel; returns its full path.
  std::string Tile(const std::string& ARel, const std::string& AContent = "tile") const {
    return FDir.Write(ARel, AContent);
  }

  // Runs the sqlite3 tool on the database with ASQL as its input; returns what it printed
  // (standard error included), rows as "a|b|c" lines.
  std::string Cli(const std::string& ASQL) const {
    const std::string script = FDir.Write("cli.sql", ASQL);
    const std::string command =
        "sqlite3 -batch " + ShellQuote(FDir / kDbName) + " < " + ShellQuote(script) + " 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buf[4096];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) output.append(buf, n);
      pclose(pipe);
    }
    return output;
  }

  TempDir FDir;
  CurrentDirGuard FCwd{FDir.Path()};
};
