// quillview: the inspector window of a tile cache folder.
#include <QApplication>
#include <QMessageBox>

#include <cstdlib>
#include <iostream>

#include "frm_MainInfo.h"
#include "u_ProgramShell.h"
#include "u_SalvageJob.h"
#include "u_TestControl.h"
#include "u_TileRecordsJob.h"
#include "u_VerifyJob.h"
#include "u_ViewOptions.h"
#include "u_ViewPlaces.h"
#include "u_WorkerMain.h"

namespace {

// Returns whether Qt has somewhere to show the window.
bool HasDisplay() {
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM");
}

// Shows the window until it closes; a failure is also shown in a message box.
int RunInspector(const TMainInfoStartOptions& AOptions, int argc, char** argv) {
  if (!HasDisplay()) {
    std::cerr
        << "quillview: no display (set DISPLAY or WAYLAND_DISPLAY, or QT_QPA_PLATFORM=offscreen)\n";
    return kExitFailed;
  }
  QApplication app(argc, argv);
  try {
    TfrmMainInfo window(AOptions);
    window.show();
    return QApplication::exec();
  } catch (...) {
    QMessageBox::critical(nullptr, QStringLiteral("quillview"),
                          QString::fromStdString(DescribeCurrentException().Message));
    throw;
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  const TTestControl testControl = TestControlFromEnvironment();
  // The window's verifications, repairs and tiles view run their jobs in workers of this
  // program.
  const int worker = RunWorkerIfAsked(argc, argv,
                                      {{wjVerify, MakeVerifyJobHandler(testControl)},
                                       {wjSalvage, MakeSalvageJobHandler(testControl)},
                                       {wjTileRecords, MakeTileRecordsJobHandler(testControl)}});
  if (worker != kNotAWorker) return worker;
  TMainInfoStartOptions options;
  options.TestControl = testControl;
  return RunMain(ViewOptionReader(options), argc, argv, [&] {
    if (options.XdgPlaces) UseXdgPlaces(options);
    return RunInspector(options, argc, argv);
  });
}
