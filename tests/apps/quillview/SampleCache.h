// A small tile cache on disk with a verification database beside it: tile files of every
// verification state, a ".bad" file and a file the scan skips. Used by the window tests
// and by the screenshot tool.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "u_BerkeleyDBVerifyCacheImplDirect.h"
#include "u_Tools.h"

// One file of the sample; a record is made when Recorded is set, and Changed grows the
// file after the record was made.
struct TSampleFile {
  std::string Name;  // relative to the cache root
  size_t Size;
  bool Recorded;
  TBerkeleyDBVerifyStatus Status;
  bool Changed;
};

// Returns the files of the fixture the window tests expect.
inline std::vector<TSampleFile> SampleFiles() {
  return {
      {"z2/0/0/1.1.sdb", 1536, true, vsOK, false},    {"z2/0/0/1.2.sdb", 100, false, vsNone, false},
      {"z2/0/0/1.3.sdb", 2048, true, vsError, false}, {"z2/0/0/1.4.sdbv", 10, true, vsOK, true},
      {"z2/0/0/1.5.tne", 20, true, vsAborted, false}, {"z2/0/0/1.6.TNEV", 30, true, vsBusy, false},
      {"z3/1/1/c.bad", 5, false, vsNone, false},      {"d.txt", 7, false, vsNone, false},
  };
}

// Writes AFiles under the folder ARoot (ending in "/") and records them in the database
// ADbFileName under the root the scan looks them up by (absolute, as the scan makes it).
inline void MakeSampleCache(const std::string& ARoot, const std::string& ADbFileName,
                            const std::vector<TSampleFile>& AFiles) {
  TBerkeleyDBVerifyCacheImplDirect store(ADbFileName);
  const std::string scanRoot = CacheRootFromText(ARoot);
  for (const TSampleFile& file : AFiles) {
    const std::filesystem::path path = ARoot + file.Name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << std::string(file.Size, 'x');
    if (file.Recorded) store.Add(scanRoot + file.Name, file.Status, 0);
    if (file.Changed) std::ofstream(path, std::ios::binary | std::ios::app) << "more";
  }
}
