// The records of a file that fail the checks, as a user can fetch their tiles again:
// each one's key and reason, listed up to a bound per file and counted past it, and
// their coding in a worker's reply. quillverify's report and quillrepair's take them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "u_WireCoding.h"

// A bad record: its key in lower-case hexadecimal, as a dump writes it, and why it fails.
struct TBadRecord {
  std::string KeyHex;
  std::string Reason;
};

// The most bad records that one file lists: a reply of that many stays well below the
// largest frame a worker may send.
inline constexpr size_t kMaxListedRecords = 200000;

// The bad records of one file: those listed, and how many more were left out.
struct TBadRecordList {
  std::vector<TBadRecord> Listed;
  int64_t NotListed = 0;

  // Lists ARecord, or counts it once kMaxListedRecords are listed.
  void Add(TBadRecord ARecord);
};

// Writes the list into a worker's reply: the count left out, the count listed, then each
// record's key and reason.
void WriteBadRecords(TWireWriter& AWriter, const std::vector<TBadRecord>& AListed,
                     int64_t ANotListed);
// Reads what WriteBadRecords wrote; raises EStreamError on a broken reply.
TBadRecordList ReadBadRecords(TWireReader& AReader);
