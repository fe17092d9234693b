// The cache scan: walks a cache root, classifies tile files and ".bad" files through a
// verify cache, counts them into the totals and hands the rows that the show options let
// through to its host. The window and quillscan are hosts; the scan knows no toolkit.
// The walk and the file queries run ahead on a thread of their own (TScanWalk); the host
// and the verify cache are asked only on the thread that runs the scan, or, when the scan
// is opened on one thread and walked on another (the window's), on each in turn.
#pragma once

#include <string>

#include "i_BerkeleyDBVerifyCache.h"
#include "t_CacheScan.h"

// The verification database's bare name, opened in the current folder unless a program
// is given another.
inline constexpr const char* kVerifyCacheFileName = "db_verify.db3";

// What the scan asks of its caller before the walk: the root, the verify cache, and the
// user when one of them is amiss.
class ICacheScanStartHost {
 public:
  virtual ~ICacheScanStartHost() = default;
  virtual std::string GetRootText() = 0;                 // the root as typed, untrimmed
  virtual void ShowError(const std::string& AText) = 0;  // message with an OK button
  // Asks Abort or Ignore; returns true for Ignore.
  virtual bool AskAbortIgnore(const std::string& AText) = 0;
  // Returns the verify cache for the database AFileName ("db_verify.db3").
  virtual IBerkeleyDBVerifyCachePtr CreateVerifyCache(const std::string& AFileName) = 0;
};

// What the walk of the scan asks of its caller, file by file.
class ICacheScanWalkHost {
 public:
  virtual ~ICacheScanWalkHost() = default;
  virtual bool GetShowOk() = 0;  // read anew for every file
  virtual bool GetShowUnk() = 0;
  virtual void ListAddRow(TTreeNodeRec&& ARow) = 0;
  // Called before each file (quillscan shows its progress here); returns false when the
  // scan is to stop early.
  virtual bool BeforeFile() = 0;
};

// What a whole scan (RunCacheScan) needs from its caller: the above, and the list and the
// progress display around them.
class ICacheScanHost : public ICacheScanStartHost, public ICacheScanWalkHost {
 public:
  virtual void ListClear() = 0;
  virtual void ListSetEnabled(bool AEnabled) = 0;
  virtual void ListBeginUpdate() = 0;
  virtual void ListEndUpdate() = 0;
  virtual void ProgressStart() = 0;  // start the 250 ms refresh
  virtual void ProgressStop() = 0;
  virtual void ProgressRefresh() = 0;  // write the totals once
};

// The counter of the totals that a classified tile file goes into, by its lookup; None
// for a status value the enumeration does not know, which counts nowhere.
enum class TStatBucket { Ok, Err, Unk, None };
TStatBucket StatBucketOf(bool AFound, bool AIsChanged, TBerkeleyDBVerifyStatus AStatus);
// Adds ADelta to the counter of ABucket in AStat.
void CountInto(TStatRec& AStat, TStatBucket ABucket, int64_t ADelta);
// Returns whether a row of ABucket is listed under the show options: Error rows always.
bool IsListed(TStatBucket ABucket, bool AShowOk, bool AShowUnk);

// The root and the verify cache of a scan that is to go on.
struct TCacheScanSource {
  std::string Root;                 // with its trailing "/"
  IBerkeleyDBVerifyCachePtr Cache;  // null: none is available, and the host chose to go on
};

// The scan up to its walk: takes the root from the host's text and has the host make the
// verify cache; tells the host of an empty root and asks it about an unavailable cache.
// Returns false when the scan is not to go on.
bool OpenCacheScan(ICacheScanStartHost& AHost, TCacheScanSource& ASource);
// The walk of the scan: classifies the files below ASource's root, counting them into
// AStat and AProblems, and hands AHost the rows that its show options let through.
// Returns whether it went through to the end.
bool WalkCacheScan(ICacheScanWalkHost& AHost, const TCacheScanSource& ASource, TStatRec& AStat,
                   TScanProblems& AProblems);

// Runs one scan with AHost, counting into AStat (zeroed first); AProblems (cleared first)
// gets the folders that could not be listed and the lookups that failed.
void RunCacheScan(ICacheScanHost& AHost, TStatRec& AStat, TScanProblems& AProblems);
// As above, for a caller that does not ask what could not be done.
void RunCacheScan(ICacheScanHost& AHost, TStatRec& AStat);
