// The shared vocabulary of tile files: verification status and file type. Both are
// stored as integers in the verification database and must never be renumbered.
#pragma once

#include <cstdint>

enum TBerkeleyDBVerifyStatus : uint8_t {
  vsNone = 0,
  vsOK = 1,
  vsError = 2,
  vsAborted = 3,
  vsBusy = 4,
};

enum TBerkeleyDBFileType : uint8_t {
  ftUnk = 0,
  ftSDB = 1,   // ".sdb"
  ftSDBv = 2,  // ".sdbv"
  ftTNE = 3,   // ".tne"
  ftTNEv = 4,  // ".tnev"
};
