// quillexport: exports the tiles of a cache, or of part of it, to an MBTiles file or a
// folder of z/x/y files. Started with the worker argument, it is one of the run's
// contained workers instead.
#include <iostream>

#include "u_ExportOptions.h"
#include "u_ExportRun.h"
#include "u_InterruptFlag.h"
#include "u_ProgramShell.h"
#include "u_TestControl.h"
#include "u_TileRecordsJob.h"
#include "u_WorkerProcess.h"

int main(int argc, char** argv) {
  const TTestControl testControl = TestControlFromEnvironment();
  const int worker =
      RunWorkerIfAsked(argc, argv, {{wjTileRecords, MakeTileRecordsJobHandler(testControl)}});
  if (worker != kNotAWorker) return worker;
  TExportOptions options;
  return RunMain(ExportOptionReader(options), argc, argv, [&options] {
    const TInterruptFlag interrupt;
    return TExportRun(options, SelfExecutable(), std::cout, std::cerr, interrupt.Flag()).Execute();
  });
}
