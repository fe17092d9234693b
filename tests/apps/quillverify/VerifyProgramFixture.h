// The fixture of the tests of the real quillverify: a cache of real tile databases, a
// real verification database, and helpers that read what the program recorded.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "ProcessRunner.h"
#include "TempDir.h"
#include "TileDatabase.h"
#include "u_BerkeleyDBVerifyCache.h"
#include "u_ExitStatus.h"

using namespace std::chrono_literals;

inline constexpr const char* kSdb = "z13/3/2/3001.2004.sdb";
inline constexpr const char* kSdbv = "z13/3/2/3001.2005.sdbv";
inline constexpr const char* kTne = "z12/1/1/700.800.tne";
inline constexpr const char* kTnev = "z12/1/1/700.801.tnev";
inline constexpr const char* kDamaged = "z13/3/2/3002.2004.sdb";
inline const std::vector<std::string> kAllFiles = {kSdb, kSdbv, kTne, kTnev, kDamaged};

struct TRecord {
  int64_t ID = 0;
  bool IsChanged = false;
  TBerkeleyDBVerifyStatus Status = vsNone;
  int32_t Result = 0;
  int64_t Size = 0;
};

class VerifyProgramTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& ARel) const { return FRoot + ARel; }

  // A cache with a sound file of every extension, one with a damaged page, and two
  // files that are no tile files.
  void MakeCache() {
    ASSERT_TRUE(MakeTileFile(Path(kSdb), {"--records", "80", "--meta"}));
    ASSERT_TRUE(MakeTileFile(Path(kSdbv), {"--records", "80", "--versioned"}));
    ASSERT_TRUE(MakeTileFile(Path(kTne), {"--records", "40", "--meta"}));
    ASSERT_TRUE(MakeTileFile(Path(kTnev), {"--records", "40", "--versioned"}));
    ASSERT_TRUE(MakeTileFile(Path(kDamaged), {"--records", "200", "--meta"}) &&
                DamageMiddlePage(Path(kDamaged)));
    FDir.Write("cache/notes.txt", "not a tile file");
    FDir.Write("cache/z12/old.bad", "bad");
  }

  TProcessResult Verify(std::vector<std::string> AArgs, const std::vector<std::string>& AEnv = {}) {
    AArgs.insert(AArgs.begin(), {BuiltProgram("quillverify"), "--db", FDb});
    AArgs.push_back(FRoot);
    return RunProcess(AArgs, InFolder(FDir.Path().string(), AEnv));
  }

  std::optional<TRecord> Record(const std::string& ARel) const {
    TBerkeleyDBVerifyCache cache(FDb);
    TRecord record;
    TBerkeleyDBFileInfoRec info;
    if (!cache.Read(Path(ARel), record.IsChanged, info)) return std::nullopt;
    record.ID = info.ID;
    record.Status = info.VerifyStatus;
    record.Result = info.VerifyResult;
    record.Size = info.Size;
    return record;
  }

  // Returns the first column of the first row of ASql on the database, "" for none.
  std::string Query(const std::string& ASql) const {
    sqlite3* db = nullptr;
    std::string value;
    if (sqlite3_open_v2(FDb.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v2(db, ASql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
          sqlite3_step(stmt) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        if (text != nullptr) value = reinterpret_cast<const char*>(text);
      }
      sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return value;
  }

  int64_t RowCount() const {
    const std::string count = Query("SELECT COUNT(*) FROM FileInfo");
    return count.empty() ? -1 : std::stoll(count);
  }

  std::map<std::string, int64_t> IDs() const {
    std::map<std::string, int64_t> ids;
    for (const std::string& rel : kAllFiles) {
      if (const auto record = Record(rel)) ids[rel] = record->ID;
    }
    return ids;
  }

  TempDir FDir;
  const std::string FRoot = FDir / "cache/";
  const std::string FDb = FDir / "db_verify.db3";
};

// Returns the Status column of quillscan's rows, by file name relative to the root.
inline std::map<std::string, std::string> ScanStatuses(const TProcessResult& AScan) {
  std::map<std::string, std::string> statuses;
  std::istringstream lines(AScan.Out);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> cells;
    std::istringstream fields(line);
    for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
    if (cells.size() >= 3) statuses[cells[1]] = cells[2];  // an empty last cell is not split off
  }
  return statuses;
}
