/*
 * Keeps a fixed number of slots, each with at most one worker and one job, and collects the jobs'
 * ends with poll. Start puts a job on a free slot through Send; Wait polls the busy slots and
 * hands those with news to Collect, which frees a slot once its job has ended. A slot that lost
 * its worker stays empty until Send refills it.
 */
#include "u_WorkerPool.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

TWorkerPool::TWorkerPool(unsigned ACount, const std::string& AExecutable)
    : FExecutable(AExecutable), FSlots(ACount) {
  for (TSlot& slot : FSlots) slot.Worker = std::make_unique<TWorkerProcess>(FExecutable);
}

bool TWorkerPool::HasIdle() const {
  return std::any_of(FSlots.begin(), FSlots.end(), [](const TSlot& ASlot) { return !ASlot.Busy; });
}

size_t TWorkerPool::Running() const {
  return static_cast<size_t>(
      std::count_if(FSlots.begin(), FSlots.end(), [](const TSlot& ASlot) { return ASlot.Busy; }));
}

bool TWorkerPool::Send(TSlot& ASlot, const TWorkerJob& AJob) {
  if (!ASlot.Worker) ASlot.Worker = std::make_unique<TWorkerProcess>(FExecutable);
  return ASlot.Worker->Send(AJob.Kind, AJob.Payload);
}

void TWorkerPool::Start(TWorkerJob AJob) {
  const auto slot =
      std::find_if(FSlots.begin(), FSlots.end(), [](const TSlot& ASlot) { return !ASlot.Busy; });
  // A worker that ended while idle has not cost a job: the job goes to a new one. A new
  // one that is gone before it takes the job did not start.
  if (!Send(*slot, AJob)) {
    slot->Worker.reset();
    if (!Send(*slot, AJob)) {
      // Saved first, as destroying the worker object makes system calls that may change errno.
      const int error = errno;
      slot->Worker.reset();
      RaiseWorkerStart(error);
    }
  }
  slot->Busy = true;
  slot->Tag = AJob.Tag;
}

void TWorkerPool::Collect(TSlot& ASlot, std::vector<TWorkerDone>& ADone) {
  TWorkerDone done;
  done.Tag = ASlot.Tag;
  const TWorkerRead read = ASlot.Worker->Read(done.Reply);
  // A partly read reply stays in the worker object; the slot stays busy and a later Wait reads on.
  if (read == TWorkerRead::Pending) return;
  done.Answered = read == TWorkerRead::Reply;
  if (!done.Answered) {
    done.End = ASlot.Worker->Reap();
    ASlot.Worker.reset();
  }
  ASlot.Busy = false;
  ADone.push_back(std::move(done));
}

void TWorkerPool::Wait(std::vector<TWorkerDone>& ADone, std::chrono::milliseconds ATimeout) {
  std::vector<pollfd> fds;
  std::vector<TSlot*> slots;
  for (TSlot& slot : FSlots) {
    if (!slot.Busy) continue;
    fds.push_back({slot.Worker->Fd(), POLLIN, 0});
    slots.push_back(&slot);
  }
  if (poll(fds.data(), fds.size(), static_cast<int>(ATimeout.count())) <= 0) return;
  for (size_t i = 0; i < fds.size(); ++i) {
    // A closed socket shows as POLLHUP although only POLLIN was asked for, so any event counts.
    if (fds[i].revents != 0) Collect(*slots[i], ADone);
  }
}

void TWorkerPool::Stop(std::vector<TWorkerDone>& ADone) {
  for (TSlot& slot : FSlots) {
    if (!slot.Worker) continue;
    const TWorkerEnd end = slot.Worker->Kill();
    slot.Worker.reset();
    // An idle worker is killed too, but has no job to report.
    if (!slot.Busy) continue;
    slot.Busy = false;
    TWorkerDone done;
    done.Tag = slot.Tag;
    done.Stopped = true;
    done.End = end;
    ADone.push_back(std::move(done));
  }
}
