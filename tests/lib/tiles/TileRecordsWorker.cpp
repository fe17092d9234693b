// A worker program of the tile records job for its tests, as quillexport's main makes one.
#include "u_TestControl.h"
#include "u_TileRecordsJob.h"
#include "u_WorkerMain.h"

int main(int argc, char** argv) {
  return RunWorkerIfAsked(
      argc, argv, {{wjTileRecords, MakeTileRecordsJobHandler(TestControlFromEnvironment())}});
}
