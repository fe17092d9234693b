// A worker program for the pool's tests: its job kinds echo, crash, hang, raise and exit.
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "TestWorkerKinds.h"
#include "u_WorkerMain.h"

namespace {

// Lists what this process has open, as numbers each followed by a blank. Nothing above 3 gives an
// empty string.
std::string OpenFdsAbove3() {
  std::string fds;
  DIR* dir = opendir("/proc/self/fd");
  for (dirent* entry = readdir(dir); entry != nullptr; entry = readdir(dir)) {
    const int fd = std::atoi(entry->d_name);
    // Reading the folder needs a descriptor of its own, which must not be reported.
    if (fd > 3 && fd != dirfd(dir)) fds += std::to_string(fd) + " ";
  }
  closedir(dir);
  return fds;
}

}  // namespace

int main(int argc, char** argv) {
  // kUnknown has no entry here, which lets a test send a kind the worker cannot serve.
  const TWorkerJobTable jobs = {
      {kEcho,
       [](std::string_view APayload) {
         return std::to_string(getpid()) + ":" + std::string(APayload);
       }},
      {kCrash, [](std::string_view) -> std::string { std::abort(); }},
      {kHang,
       [](std::string_view) -> std::string {
         // pause returns after a handled signal, hence the loop.
         for (;;) pause();
       }},
      {kRaise, [](std::string_view) -> std::string { throw std::runtime_error("job failed"); }},
      {kOpenFds, [](std::string_view) { return OpenFdsAbove3(); }},
  };
  const int worker = RunWorkerIfAsked(argc, argv, jobs);
  return worker == kNotAWorker ? 2 : worker;
}
