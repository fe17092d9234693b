// Test main of the window tests: one QApplication for all tests, headless unless a
// platform is chosen, and an English locale so that sizes read "1.5 kB".
#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>

#include "u_SalvageJob.h"
#include "u_TestControl.h"
#include "u_TileRecordsJob.h"
#include "u_VerifyJob.h"
#include "u_WorkerMain.h"

namespace {

QtMessageHandler defaultHandler = nullptr;

// Drops the offscreen platform's note that it cannot size windows by their hints.
void FilterMessages(QtMsgType AType, const QMessageLogContext& AContext, const QString& AText) {
  if (AText.contains(QLatin1String("does not support propagateSizeHints"))) return;
  defaultHandler(AType, AContext, AText);
}

}  // namespace

int main(int argc, char** argv) {
  // The window's verifications, repairs and tiles view run their jobs in workers of this
  // program.
  const TTestControl testControl = TestControlFromEnvironment();
  const int worker = RunWorkerIfAsked(argc, argv,
                                      {{wjVerify, MakeVerifyJobHandler(testControl)},
                                       {wjSalvage, MakeSalvageJobHandler(testControl)},
                                       {wjTileRecords, MakeTileRecordsJobHandler(testControl)}});
  if (worker != kNotAWorker) return worker;
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  defaultHandler = qInstallMessageHandler(FilterMessages);
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
