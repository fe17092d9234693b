/*
 * Runs the process as a worker that answers jobs over descriptor 3. RunWorkerIfAsked recognises
 * the worker's command line, sets up SIGINT and the tie to the parent, and enters the Serve loop.
 * Each request is a 32-bit length, a 32-bit job kind and a payload, and each reply is a 32-bit
 * length and the bytes. Jobs run one at a time, and a malformed request or an exception from a job
 * ends the process.
 */
#include "u_WorkerMain.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kSocketFd = 3;
constexpr int kExitBadRequest = 3;
constexpr int kExitJobRaised = 4;

// Reads exactly ASize bytes; returns false at the end of the stream or on an error.
bool ReadExactly(char* ABuffer, size_t ASize) {
  while (ASize > 0) {
    const ssize_t n = read(kSocketFd, ABuffer, ASize);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    ABuffer += n;
    ASize -= static_cast<size_t>(n);
  }
  return true;
}

bool WriteAll(std::string_view ABytes) {
  const char* at = ABytes.data();
  size_t left = ABytes.size();
  while (left > 0) {
    const ssize_t n = write(kSocketFd, at, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// Ends this process with its parent: the kernel's death signal, and a check for a parent
// that went before it was set.
void EndWithParent(const char* AParentPid) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // Once the parent has died, getppid names another process. The check must follow prctl, or a
  // parent dying between the two would go unnoticed.
  if (std::to_string(getppid()) != AParentPid) _exit(0);
}

int Serve(const TWorkerJobTable& AJobs) {
  for (;;) {
    uint32_t header[2];
    // The stream ending here, between requests, is the normal end.
    if (!ReadExactly(reinterpret_cast<char*>(header), sizeof(uint32_t))) return 0;
    // The length counts the kind but not itself, so a 10-byte payload has length 14; a value below
    // 4 would wrap the subtraction that sizes the payload.
    if (header[0] < sizeof(uint32_t) || header[0] > kMaxWorkerFrame) return kExitBadRequest;
    if (!ReadExactly(reinterpret_cast<char*>(&header[1]), sizeof(uint32_t))) return kExitBadRequest;
    std::string payload(header[0] - sizeof(uint32_t), '\0');
    if (!ReadExactly(payload.data(), payload.size())) return kExitBadRequest;
    const auto job = AJobs.find(header[1]);
    if (job == AJobs.end()) return kExitBadRequest;
    std::string reply;
    try {
      reply = job->second(payload);
    } catch (...) {
      return kExitJobRaised;
    }
    const auto size = static_cast<uint32_t>(reply.size());
    if (!WriteAll(std::string_view(reinterpret_cast<const char*>(&size), sizeof size)) ||
        !WriteAll(reply))
      return 0;
  }
}

}  // namespace

int RunWorkerIfAsked(int AArgCount, char** AArgs, const TWorkerJobTable& AJobs) {
  if (AArgCount != 3 || std::strcmp(AArgs[1], kWorkerArgument) != 0) return kNotAWorker;
  signal(SIGINT, SIG_IGN);
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, SIGINT);
  sigprocmask(SIG_UNBLOCK, &mask, nullptr);
  EndWithParent(AArgs[2]);
  return Serve(AJobs);
}
