// A small pool of long-lived contained worker processes (TWorkerProcess) that run jobs
// one at a time each: the caller starts a job on an idle worker, then waits for jobs to
// end. A worker that crashes, is killed or breaks the protocol costs only the job it was
// on, which comes back without an answer and with how the worker ended; a new worker
// takes its place on the next Start. Stop kills every worker at once (Ctrl-C).
// Thread rule: one thread at a time uses a pool; make it on a thread that outlives it,
// since a worker ends when the thread that started it ends (the kernel's parent-death
// signal follows the starting thread).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "u_WorkerProcess.h"

struct TWorkerJob {
  uint64_t Tag = 0;  // the caller's name for the job, handed back with its end
  uint32_t Kind = 0;
  std::string Payload;
};

struct TWorkerDone {
  uint64_t Tag = 0;
  bool Answered = false;  // Reply holds the worker's reply
  std::string Reply;
  bool Stopped = false;  // not answered because Stop killed the worker
  TWorkerEnd End;        // not answered: how the worker ended
};

class TWorkerPool {
 public:
  // Starts ACount workers of AExecutable at once (SelfExecutable() for a program that
  // calls RunWorkerIfAsked in main). Raises EWorkerStart when one cannot be started.
  // REQUIRES: ACount > 0.
  TWorkerPool(unsigned ACount, const std::string& AExecutable);
  // Kills the workers that are left.
  ~TWorkerPool() = default;

  // Returns whether a worker is free for a job.
  bool HasIdle() const;
  // Returns the number of jobs under way.
  size_t Running() const;
  // Starts AJob on a free worker, first starting a new one in place of one that ended
  // (which may raise EWorkerStart, also when the new one is gone before it takes the
  // job; the slot is then free again). REQUIRES: HasIdle().
  void Start(TWorkerJob AJob);
  // Waits up to ATimeout for jobs under way to end and appends them to ADone; returns
  // early when a signal arrives.
  void Wait(std::vector<TWorkerDone>& ADone, std::chrono::milliseconds ATimeout);
  // Kills every worker now; the jobs under way are appended unanswered, Stopped set.
  void Stop(std::vector<TWorkerDone>& ADone);

 private:
  struct TSlot {
    std::unique_ptr<TWorkerProcess> Worker;  // none after its worker ended
    bool Busy = false;
    uint64_t Tag = 0;
  };

  // Sends AJob to the slot's worker, starting one when it has none; returns false when
  // the worker is gone (errno tells why).
  [[nodiscard]] bool Send(TSlot& ASlot, const TWorkerJob& AJob);
  // Takes the reply or the end of a busy slot whose socket is readable.
  void Collect(TSlot& ASlot, std::vector<TWorkerDone>& ADone);

  const std::string FExecutable;
  std::vector<TSlot> FSlots;
};
