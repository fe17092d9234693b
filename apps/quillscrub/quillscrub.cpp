// quillscrub: cleans a Berkeley DB hex dump of a tile database.
#include <csignal>
#include <string>
#include <vector>

#include "u_DumpCleaner.h"
#include "u_StandardStreams.h"

int main(int argc, char** argv) {
  HoldClosedStandardStreams();
  // Past the file size limit a write fails (EFBIG) and the run with it, cleanly.
  std::signal(SIGXFSZ, SIG_IGN);
  return RunQuillScrub(std::vector<std::string>(argv + 1, argv + argc));
}
