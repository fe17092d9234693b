// The pool of contained workers on a real worker program: every job answered, a crash or
// a raising job costs only that job, Stop ends a hanging job at once, and a worker that
// cannot start is a clear error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <set>
#include <thread>

#include "TestWorkerKinds.h"
#include "u_WorkerMain.h"
#include "u_WorkerPool.h"

namespace {

using namespace std::chrono_literals;

// Runs AJobs through APool, keeping every worker busy, and returns their ends by tag.
std::map<uint64_t, TWorkerDone> RunAll(TWorkerPool& APool, const std::vector<TWorkerJob>& AJobs) {
  // Ends are keyed by tag because jobs may finish in another order than they were started. Tags
  // must differ within one call: with a duplicate the map never reaches the number of jobs and the
  // loop does not end.
  std::map<uint64_t, TWorkerDone> ends;
  size_t next = 0;
  std::vector<TWorkerDone> done;
  while (ends.size() < AJobs.size()) {
    while (next < AJobs.size() && APool.HasIdle()) APool.Start(AJobs[next++]);
    // A wait that times out with no ends only sends the loop round again.
    APool.Wait(done, 1000ms);
    for (TWorkerDone& d : done) ends[d.Tag] = std::move(d);
    done.clear();
  }
  return ends;
}

// Each tag equals the job's position, so jobs[2] ends up under tag 2.
std::vector<TWorkerJob> EchoJobs(uint64_t ACount) {
  std::vector<TWorkerJob> jobs;
  for (uint64_t tag = 0; tag < ACount; ++tag)
    jobs.push_back({tag, kEcho, "job " + std::to_string(tag)});
  return jobs;
}

// An echo reply such as "4711:job 5" gives "job 5" here and "4711" in WorkerOf. Only the first
// colon splits, so the payload may contain more.
std::string PayloadOf(const TWorkerDone& ADone) {
  return ADone.Reply.substr(ADone.Reply.find(':') + 1);
}
std::string WorkerOf(const TWorkerDone& ADone) {
  return ADone.Reply.substr(0, ADone.Reply.find(':'));
}

TEST(WorkerPool, AnswersEveryJobOnLongLivedWorkers) {
  for (unsigned count : {1u, 4u}) {
    TWorkerPool pool(count, QUILL_TEST_WORKER);
    const auto ends = RunAll(pool, EchoJobs(200));
    std::set<std::string> workers;
    for (const auto& [tag, done] : ends) {
      // Without an answer there is no reply to split, so the test ends here.
      ASSERT_TRUE(done.Answered) << tag;
      EXPECT_EQ(PayloadOf(done), "job " + std::to_string(tag));
      workers.insert(WorkerOf(done));
    }
    EXPECT_LE(workers.size(), count);  // no worker per job
    EXPECT_EQ(pool.Running(), 0u);
  }
}

// A worker ends either by a signal or by an exit code; the field that does not apply is 0.
struct TBadJobCase {
  const char* Name;
  uint32_t Kind;
  int Signal;
  int ExitCode;
};

class WorkerPoolBadJobTest : public ::testing::TestWithParam<TBadJobCase> {};

// With a single worker the jobs run in order, so job 1 is answered before the bad job 2 and job 3
// after it. Different process ids in those two replies show that a new worker took over.
TEST_P(WorkerPoolBadJobTest, CostsOnlyItsJobAndTheWorkerIsReplaced) {
  const TBadJobCase& c = GetParam();
  TWorkerPool pool(1, QUILL_TEST_WORKER);
  std::vector<TWorkerJob> jobs = EchoJobs(5);
  jobs[2].Kind = c.Kind;
  const auto ends = RunAll(pool, jobs);
  ASSERT_EQ(ends.size(), 5u);
  EXPECT_FALSE(ends.at(2).Answered);
  EXPECT_FALSE(ends.at(2).Stopped);
  EXPECT_EQ(ends.at(2).End.Signal, c.Signal);
  EXPECT_EQ(ends.at(2).End.ExitCode, c.ExitCode);
  for (uint64_t tag : {0, 1, 3, 4}) EXPECT_TRUE(ends.at(tag).Answered) << tag;
  EXPECT_NE(WorkerOf(ends.at(1)), WorkerOf(ends.at(3)));
}

// abort ends the worker by SIGABRT, a raising job makes it exit with 4, and a kind missing from
// its table with 3.
INSTANTIATE_TEST_SUITE_P(Jobs, WorkerPoolBadJobTest,
                         ::testing::Values(TBadJobCase{"Crash", kCrash, SIGABRT, 0},
                                           TBadJobCase{"Raise", kRaise, 0, 4},
                                           TBadJobCase{"UnknownKind", kUnknown, 0, 3}),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

// The echo job serves to learn the process id of the only worker, which then gets the job that
// hangs.
TEST(WorkerPool, WorkerKilledFromOutsideCostsItsJob) {
  TWorkerPool pool(1, QUILL_TEST_WORKER);
  pool.Start({7, kEcho, "who"});
  std::vector<TWorkerDone> done;
  while (done.empty()) pool.Wait(done, 1000ms);
  const pid_t worker = std::stoi(WorkerOf(done[0]));
  done.clear();
  // A hanging job is sure to be unfinished when the signal comes; an echo might already have been
  // answered.
  pool.Start({8, kHang, ""});
  kill(worker, SIGKILL);
  while (done.empty()) pool.Wait(done, 1000ms);
  EXPECT_FALSE(done[0].Answered);
  EXPECT_EQ(done[0].End.Signal, SIGKILL);
  // Three further jobs need a replacement for the killed worker.
  EXPECT_TRUE(RunAll(pool, EchoJobs(3)).at(2).Answered);
}

TEST(WorkerPool, StopEndsHangingJobsAtOnce) {
  TWorkerPool pool(3, QUILL_TEST_WORKER);
  pool.Start({1, kHang, ""});
  pool.Start({2, kHang, ""});
  std::vector<TWorkerDone> done;
  pool.Wait(done, 100ms);
  // Hanging jobs give no ends, so the wait runs out with an empty list.
  EXPECT_TRUE(done.empty());
  const auto start = std::chrono::steady_clock::now();
  pool.Stop(done);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  // Only the two started jobs are reported; the third worker had none and adds no end.
  ASSERT_EQ(done.size(), 2u);
  for (const TWorkerDone& d : done) {
    EXPECT_TRUE(d.Stopped);
    EXPECT_FALSE(d.Answered);
  }
  EXPECT_EQ(pool.Running(), 0u);
}

// The descriptor has to be open before the pool is built, since a worker started earlier could not
// inherit it, and it is closed only after the job has run.
TEST(WorkerPool, WorkerGetsNoneOfTheParentsDescriptors) {
  const int null = open("/dev/null", O_RDONLY);
  // F_DUPFD gives the lowest free number from 10 up and leaves close-on-exec clear on the copy, so
  // only the pool's own care keeps it from the worker.
  const int inherited = fcntl(null, F_DUPFD, 10);  // above the worker's own, without close-on-exec
  close(null);
  ASSERT_GE(inherited, 10);
  TWorkerPool pool(1, QUILL_TEST_WORKER);
  const auto ends = RunAll(pool, {{1, kOpenFds, ""}});
  close(inherited);
  ASSERT_TRUE(ends.at(1).Answered);
  EXPECT_EQ(ends.at(1).Reply, "");
}

TEST(WorkerPool, WorkerThatCannotStartIsAClearError) {
  try {
    // The constructor itself must raise, as no job is ever started.
    TWorkerPool pool(2, "/no/such/worker");
    FAIL() << "started";
  } catch (const EWorkerStart& e) {
    EXPECT_EQ(e.Message(), "cannot start a worker process: No such file or directory");
  }
}

// The argument alone does not make a worker. With a count of 1 it lies outside the arguments, with
// 2 it is seen, and both calls still return kNotAWorker.
TEST(WorkerPool, ProgramNotAskedToWorkRunsAsItself) {
  char name[] = "prog";
  char arg[] = "--quill-worker";
  char* args[] = {name, arg, nullptr};
  EXPECT_EQ(RunWorkerIfAsked(1, args, {}), kNotAWorker);
  EXPECT_EQ(RunWorkerIfAsked(2, args, {}), kNotAWorker);
}

}  // namespace
