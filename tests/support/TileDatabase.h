// Real tile databases for the tests: make_tile_dump writes a dump of generated tile
// records (with --bad-checksums, some values fail their checksum while the database
// stays sound), db5.3_load turns a dump into a database, and DamageMiddlePage breaks a
// database so that libdb's verification fails.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProcessRunner.h"

// Returns the dump that make_tile_dump writes for AArgs, "" when it fails.
inline std::string TileDump(const std::vector<std::string>& AArgs) {
  std::vector<std::string> args{BuiltProgram("make_tile_dump")};
  args.insert(args.end(), AArgs.begin(), AArgs.end());
  const TProcessResult run = RunProcess(args);
  return run.ExitCode == 0 ? run.Out : std::string();
}

// Loads ADump into a new database AFile (its folders made); returns whether db5.3_load
// succeeded.
inline bool LoadDump(const std::string& ADump, const std::string& AFile) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(AFile).parent_path(), ec);
  std::filesystem::remove(AFile, ec);
  TProcessSetup setup;
  setup.Input = ADump;
  return RunProcess({"db5.3_load", AFile}, setup).ExitCode == 0;
}

// Makes the tile database AFile from make_tile_dump's AArgs.
inline bool MakeTileFile(const std::string& AFile,
                         const std::vector<std::string>& AArgs = {"--records", "50", "--meta"}) {
  const std::string dump = TileDump(AArgs);
  return !dump.empty() && LoadDump(dump, AFile);
}

// Overwrites the middle page of the database AFile with a pattern that is no page.
inline bool DamageMiddlePage(const std::string& AFile) {
  std::fstream file(AFile, std::ios::in | std::ios::out | std::ios::binary);
  uint32_t pageSize = 0;
  file.seekg(20);  // the page size in the meta page, in the machine's byte order
  file.read(reinterpret_cast<char*>(&pageSize), sizeof pageSize);
  std::error_code ec;
  const auto size = std::filesystem::file_size(AFile, ec);
  if (!file || ec || pageSize == 0 || size / pageSize < 3) return false;
  file.seekp(static_cast<std::streamoff>(size / pageSize / 2 * pageSize));
  for (uint32_t i = 0; i < pageSize / 4; ++i) file.write("\xde\xad\xbe\xef", 4);
  return static_cast<bool>(file);
}
