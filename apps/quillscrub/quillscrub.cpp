// quillscrub: cleans a Berkeley DB hex dump of a tile database.
#include "u_DumpCleaner.h"
#include "u_ProgramStart.h"
#include "u_StandardStreams.h"

int main(int argc, char** argv) {
  HoldClosedStandardStreams();
  UseBinaryStandardStreams();
  // Past the file size limit a write fails (EFBIG) and the run with it, cleanly.
  IgnoreFileSizeLimitSignal();
  return RunQuillScrub(ProgramArguments(argc, argv));
}
