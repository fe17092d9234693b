// quillrepair: repairs the tile files of a cache that the verification database records
// as Error, and keeps each original as ".bad".
#include <iostream>

#include "u_InterruptFlag.h"
#include "u_ProgramShell.h"
#include "u_RepairOptions.h"
#include "u_RepairRun.h"
#include "u_SalvageJob.h"
#include "u_TestControl.h"
#include "u_WorkerMain.h"

int main(int argc, char** argv) {
  const TTestControl testControl = TestControlFromEnvironment();
  const int worker =
      RunWorkerIfAsked(argc, argv, {{wjSalvage, MakeSalvageJobHandler(testControl)}});
  if (worker != kNotAWorker) return worker;
  TRepairOptions options;
  const TOptionReader reader = RepairOptionReader(options);
  return RunMain(reader, argc, argv, [&options, &testControl] {
    const TInterruptFlag interrupt;
    return TRepairRun(options, testControl, std::cout, std::cerr, interrupt.Flag()).Execute();
  });
}
