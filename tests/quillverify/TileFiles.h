// Real tile databases for the tests: a dump written by make_tile_dump and loaded with
// db5.3_load, and the damage a case needs: one page overwritten, or the checksum of
// some tile values broken while the database stays sound.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#ifndef QUILL_MAKE_TILE_DUMP
#error "QUILL_MAKE_TILE_DUMP must name the make_tile_dump program"
#endif

// Returns the dump that make_tile_dump writes for AArgs, "" when it fails.
inline std::string TileDump(const std::string& AArgs) {
  std::string dump;
  FILE* pipe = popen((std::string("'") + QUILL_MAKE_TILE_DUMP + "' " + AArgs).c_str(), "r");
  if (pipe == nullptr) return dump;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) dump.append(buf, n);
  return pclose(pipe) == 0 ? dump : std::string();
}

// Returns ADump with the checksum of its first ACount tile values changed.
inline std::string BreakChecksums(std::string ADump, int ACount) {
  size_t at = 0;
  for (int i = 0; i < ACount; ++i) {
    at = ADump.find("\n 544c4403", at);
    if (at == std::string::npos) break;
    at += 10;  // the first digit of the checksum
    ADump[at] = ADump[at] == '0' ? '1' : '0';
  }
  return ADump;
}

// Loads ADump into a new database AFile (its folders made); returns whether
// db5.3_load succeeded.
inline bool LoadDump(const std::string& ADump, const std::string& AFile) {
  std::filesystem::create_directories(std::filesystem::path(AFile).parent_path());
  std::filesystem::remove(AFile);
  FILE* pipe = popen(("db5.3_load '" + AFile + "'").c_str(), "w");
  if (pipe == nullptr) return false;
  const bool written = fwrite(ADump.data(), 1, ADump.size(), pipe) == ADump.size();
  return pclose(pipe) == 0 && written;
}

// Makes a sound tile database AFile from make_tile_dump's AArgs.
inline bool MakeTileFile(const std::string& AFile, const std::string& AArgs = "--records 50 --meta") {
  const std::string dump = TileDump(AArgs);
  return !dump.empty() && LoadDump(dump, AFile);
}

// Overwrites the middle page of the database AFile with a pattern that is no page.
inline bool DamageMiddlePage(const std::string& AFile) {
  std::fstream file(AFile, std::ios::in | std::ios::out | std::ios::binary);
  uint32_t pageSize = 0;
  file.seekg(20);  // the page size in the meta page, in the machine's byte order
  file.read(reinterpret_cast<char*>(&pageSize), sizeof pageSize);
  const auto size = std::filesystem::file_size(AFile);
  if (!file || pageSize == 0 || size / pageSize < 3) return false;
  file.seekp(static_cast<std::streamoff>(size / pageSize / 2 * pageSize));
  for (uint32_t i = 0; i < pageSize / 4; ++i) file.write("\xde\xad\xbe\xef", 4);
  return static_cast<bool>(file);
}
