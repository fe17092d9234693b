// Writes a repaired tile database: a single-database B-tree file with a given page size
// made in an empty file, the kept records put as they come. Finish closes it and syncs it to disk;
// a writer destroyed before that closes the file as it is (the caller removes it). Thread rule: one
// writer belongs to one thread.
#pragma once

#include <cstdint>
#include <string>

#include "i_KeptRecords.h"
#include "u_DbHandle.h"

class TTileDatabaseWriter final : public IKeptRecords {
 public:
  // Makes the database in AFileName, an empty file the caller made for it. Raises
  // EInOutError with libdb's message when it cannot.
  TTileDatabaseWriter(const std::string& AFileName, uint32_t APageSize);
  TTileDatabaseWriter(const TTileDatabaseWriter&) = delete;
  TTileDatabaseWriter& operator=(const TTileDatabaseWriter&) = delete;

  // Raises EInOutError when libdb refuses the record.
  bool Put(const TSalvagedRecord& ARecord) override;
  bool Has(const uint8_t* AKey, int32_t AKeySize) override;
  // Closes the database and syncs the file; raises EInOutError when either fails.
  void Finish();

 private:
  [[noreturn]] void Fail(const std::string& AWhat, int ACode) const;

  const std::string FFileName;
  TDbHandle FDb;
};
