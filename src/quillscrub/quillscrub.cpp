// quillscrub: cleans a Berkeley DB hex dump of a tile database.
#include <string>
#include <vector>

#include "u_DumpCleaner.h"
#include "u_StandardStreams.h"

int main(int argc, char** argv) {
  HoldClosedStandardStreams();
  return RunQuillScrub(std::vector<std::string>(argv + 1, argv + argc));
}
