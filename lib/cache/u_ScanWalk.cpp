/*
 * Walks the tree on a thread of its own and passes the steps to the caller in batches. Run fills a
 * batch through Put, HandOver queues it, and Next takes it out step by step. The queue, the end
 * mark and the error are shared under FLock, and FChanged wakes whichever side waits for a batch
 * or for room.
 */
#include "u_ScanWalk.h"

#include <utility>

#include "u_BerkeleyDBTools.h"
#include "u_FileNameIteratorHelper.h"
#include "u_Tools.h"

namespace {
constexpr size_t kBatchSteps = 64;  // steps handed over at once
// At most 64 * 64 = 4096 steps wait in the queue, which bounds memory when the caller is slow.
constexpr size_t kMaxBatches = 64;  // batches the walk may be ahead
}  // namespace

TFileKind KindByName(std::string_view AName) {
  const std::string_view found = ExtractFileExt(AName);
  // An extension of 8 characters or more is turned away before the copy, so the buffer cannot
  // overflow.
  char lower[8];  // longer than every known extension
  if (found.size() >= sizeof lower) return TFileKind::Other;
  for (size_t i = 0; i < found.size(); ++i) {
    lower[i] = found[i] >= 'A' && found[i] <= 'Z' ? static_cast<char>(found[i] + 32) : found[i];
  }
  const std::string_view ext(lower, found.size());
  if (ext == ".bad") return TFileKind::Bad;
  for (const char* known : kBerkeleyDBFileExtensions) {
    if (ext == known) return TFileKind::Tile;
  }
  return TFileKind::Other;
}

// The thread may enter Run at once, so the members it uses must be declared before FThread.
TScanWalk::TScanWalk(std::string ARoot) : FRoot(std::move(ARoot)), FThread([this] { Run(); }) {}

TScanWalk::~TScanWalk() {
  {
    // Setting the flag under the lock keeps HandOver from missing the wake-up between its test and
    // its wait, which would hang the join.
    const std::lock_guard<std::mutex> lock(FLock);
    FStop = true;
  }
  FChanged.notify_all();
  FThread.join();
}

bool TScanWalk::Next(TWalkStep& AStep) {
  if (FTaken == FTaking.size()) {
    std::unique_lock<std::mutex> lock(FLock);
    FChanged.wait(lock, [&] { return !FReady.empty() || FEnded; });
    // Queued batches are delivered before an error or the end is reported. The error is raised
    // once; a further call returns false.
    if (FReady.empty()) {
      if (FError) std::rethrow_exception(std::exchange(FError, nullptr));
      return false;
    }
    FTaking = std::move(FReady.front());
    FReady.pop_front();
    FTaken = 0;
    lock.unlock();
    FChanged.notify_all();
  }
  AStep = std::move(FTaking[FTaken++]);
  return true;
}

void TScanWalk::Run() {
  try {
    const IFileNameIteratorPtr iterator = CreateFileNameIterator(
        FRoot, {"*.*"}, true, true, [&](const std::string& AFolder, int AErrno) {
          TWalkStep step;
          step.Name = AFolder;
          step.FolderErrno = AErrno;
          Put(std::move(step));
        });
    TFolderQuery query;
    std::string name, path;  // path keeps its memory from file to file
    while (!FStop && iterator->Next(name)) {
      TWalkStep step;
      step.Kind = KindByName(name);
      // Names of no interest cost no query, but they still go out as steps.
      step.Queried = step.Kind != TFileKind::Other &&
                     query.Query(path.assign(FRoot).append(name), step.Status) &&
                     !step.Status.IsFolder;
      step.Name = std::move(name);
      Put(std::move(step));
    }
  } catch (...) {
    const std::lock_guard<std::mutex> lock(FLock);
    FError = std::current_exception();
  }
  // Runs after an error too: it hands over the partly filled batch and sets FEnded, without which
  // Next would wait forever.
  HandOver(true);
}

void TScanWalk::Put(TWalkStep&& AStep) {
  FFilling.push_back(std::move(AStep));
  if (FFilling.size() >= kBatchSteps) HandOver(false);
}

void TScanWalk::HandOver(bool ALast) {
  {
    std::unique_lock<std::mutex> lock(FLock);
    // FStop lets the walk past a full queue that nobody empties any more.
    FChanged.wait(lock, [&] { return FReady.size() < kMaxBatches || FStop; });
    if (!FFilling.empty()) FReady.push_back(std::move(FFilling));
    FEnded = ALast;
  }
  FChanged.notify_all();
  FFilling.clear();
  FFilling.reserve(kBatchSteps);
}
