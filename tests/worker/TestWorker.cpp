// A worker program for the pool's tests: its job kinds echo, crash, hang, raise and exit.
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "TestWorkerKinds.h"
#include "u_WorkerMain.h"

int main(int argc, char** argv) {
  const TWorkerJobTable jobs = {
      {kEcho, [](std::string_view APayload) { return std::to_string(getpid()) + ":" + std::string(APayload); }},
      {kCrash, [](std::string_view) -> std::string { std::abort(); }},
      {kHang, [](std::string_view) -> std::string {
         for (;;) pause();
       }},
      {kRaise, [](std::string_view) -> std::string { throw std::runtime_error("job failed"); }},
  };
  const int worker = RunWorkerIfAsked(argc, argv, jobs);
  return worker == kNotAWorker ? 2 : worker;
}
