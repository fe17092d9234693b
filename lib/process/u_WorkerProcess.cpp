/*
 * Starts a child process with one end of a socket pair as its descriptor 3 and exchanges
 * length-prefixed frames with it over the other end. Send writes a whole request, waiting while
 * the socket is full; Read never waits and keeps a partial reply in the object between calls. Reap
 * collects the exit status and clears FPid, which Kill and the destructor test, so that a process
 * is waited for only once.
 */
#include "u_WorkerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "u_FileDescriptor.h"
#include "u_WorkerMain.h"

extern char** environ;

namespace {

constexpr int kChildSocketFd = 3;

// Returns AFd, or a copy of it at 10 or above in its place when it is 3 or lower, so that
// the child's dup2 to 3 always copies it (a dup2 onto itself would keep the close-on-exec
// flag).
TFileDescriptor AwayFromLowFds(TFileDescriptor AFd) {
  if (AFd.Get() > kChildSocketFd) return AFd;
  return TFileDescriptor(fcntl(AFd.Get(), F_DUPFD_CLOEXEC, 10));
}

pid_t Spawn(const std::string& AExecutable, int AChildFd) {
  const std::string parent = std::to_string(getpid());
  char* argv[] = {const_cast<char*>(AExecutable.c_str()), const_cast<char*>(kWorkerArgument),
                  const_cast<char*>(parent.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The actions run in the order they are added: the socket is at 3 before descriptors from 4 up
  // are closed, its source among them.
  posix_spawn_file_actions_adddup2(&actions, AChildFd, kChildSocketFd);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // Nothing else of the parent's, whatever it left open without close-on-exec.
  posix_spawn_file_actions_addclosefrom_np(&actions, kChildSocketFd + 1);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // SIGINT stays blocked until the worker has set it to be ignored.
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, SIGINT);
  posix_spawnattr_setsigmask(&attr, &mask);
  sigset_t defaults;
  sigemptyset(&defaults);
  // An ignored signal stays ignored across exec; this gives the worker the default SIGPIPE
  // whatever the parent does with it.
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, AExecutable.c_str(), &actions, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number and need not set errno.
  if (rc != 0) RaiseWorkerStart(rc);
  return pid;
}

// Only one of the fields is set: death by SIGKILL gives Signal 9 and ExitCode 0, an exit with
// status 3 gives 0 and 3.
TWorkerEnd EndOf(int AStatus) {
  TWorkerEnd end;
  if (WIFSIGNALED(AStatus)) end.Signal = WTERMSIG(AStatus);
  if (WIFEXITED(AStatus)) end.ExitCode = WEXITSTATUS(AStatus);
  return end;
}

// Returns whether all of ABytes went out; waits while the socket is full.
bool SendAll(int AFd, std::string_view ABytes) {
  while (!ABytes.empty()) {
    // With MSG_NOSIGNAL a worker that is gone gives EPIPE here; otherwise SIGPIPE could end the
    // parent.
    const ssize_t n = send(AFd, ABytes.data(), ABytes.size(), MSG_NOSIGNAL);
    if (n > 0) {
      ABytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      pollfd fd = {AFd, POLLOUT, 0};
      poll(&fd, 1, 100);
    } else if (n < 0 && errno != EINTR) {
      return false;
    }
  }
  return true;
}

}  // namespace

void RaiseWorkerStart(int AError) {
  throw EWorkerStart(std::string("cannot start a worker process: ") + std::strerror(AError));
}

std::string SelfExecutable() { return "/proc/self/exe"; }

TWorkerProcess::TWorkerProcess(const std::string& AExecutable) {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) RaiseWorkerStart(errno);
  FSocket.Reset(fds[0]);
  // The parent's copy of the worker's end lives only as long as this constructor. Were it kept
  // open, the worker's death would not read as the end of the stream.
  const TFileDescriptor child = AwayFromLowFds(TFileDescriptor(fds[1]));
  if (!child.IsOpen()) RaiseWorkerStart(errno);
  FPid = Spawn(AExecutable, child.Get());
  // Only the parent's end becomes non-blocking; SendAll and Read rely on EAGAIN from it.
  fcntl(FSocket.Get(), F_SETFL, fcntl(FSocket.Get(), F_GETFL) | O_NONBLOCK);
}

// The socket closes after the worker is gone.
TWorkerProcess::~TWorkerProcess() {
  if (FPid > 0) Kill();
}

bool TWorkerProcess::Send(uint32_t AKind, std::string_view APayload) {
  std::string frame(2 * sizeof(uint32_t), '\0');
  // The count includes the kind but not itself: a payload of 10 bytes gives a count of 14 and a
  // frame of 18 bytes.
  const uint32_t header[2] = {static_cast<uint32_t>(sizeof(uint32_t) + APayload.size()), AKind};
  std::memcpy(frame.data(), header, sizeof header);
  frame.append(APayload);
  return SendAll(FSocket.Get(), frame);
}

TWorkerRead TWorkerProcess::Read(std::string& AReply) {
  for (;;) {
    // The frame's byte count first, then its payload straight into its place.
    const bool inHeader = FHeaderRead < sizeof FFrameSize;
    // Tested before recv, so that a reply with a count of 0 is complete at once; a recv of 0 bytes
    // would return 0 and pass for a closed socket.
    if (!inHeader && FPayloadRead == FPayload.size()) {
      AReply = std::move(FPayload);
      FPayload.clear();
      FHeaderRead = FPayloadRead = 0;
      return TWorkerRead::Reply;
    }
    char* at = inHeader ? reinterpret_cast<char*>(&FFrameSize) + FHeaderRead
                        : FPayload.data() + FPayloadRead;
    const size_t wanted =
        inHeader ? sizeof FFrameSize - FHeaderRead : FPayload.size() - FPayloadRead;
    const ssize_t n = recv(FSocket.Get(), at, wanted, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return TWorkerRead::Pending;
    if (n <= 0) return TWorkerRead::Ended;
    if (!inHeader) {
      FPayloadRead += static_cast<size_t>(n);
    } else if ((FHeaderRead += static_cast<size_t>(n)) == sizeof FFrameSize) {
      // Checked before the resize, so that a broken count cannot make the parent allocate up to 4
      // GiB.
      if (FFrameSize > kMaxWorkerFrame) return TWorkerRead::Ended;
      FPayload.resize(FFrameSize);
    }
  }
}

TWorkerEnd TWorkerProcess::Kill() {
  // A worker that has already ended keeps its pid until it is waited for, so the signal cannot hit
  // another process, and Reap still returns the worker's own end.
  if (FPid > 0) kill(FPid, SIGKILL);
  return Reap();
}

TWorkerEnd TWorkerProcess::Reap() {
  int status = 0;
  pid_t got;
  do {
    got = FPid > 0 ? waitpid(FPid, &status, 0) : -1;
  } while (got < 0 && errno == EINTR);
  FPid = -1;
  return got > 0 ? EndOf(status) : TWorkerEnd{};
}
