// Times the window's scan of a cache: bench_quillview_scan ROOT DB RUNS opens the window
// offscreen in the current folder, clicks Scan RUNS times, each time serving events until
// the scan has ended (its Stop button is hidden again), and prints the best time, the
// number of listed rows and the totals line of the status bar.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "frm_MainInfo.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bench_quillview_scan ROOT DB RUNS\n");
    return 2;
  }
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  TMainInfoStartOptions options;
  options.CachePath = argv[1];
  options.DbFileName = argv[2];
  TfrmMainInfo window(options);
  window.show();
  auto* scan = window.findChild<QPushButton*>("btnRun");
  const auto* stop = window.findChild<QPushButton*>("btnStop");
  double best = 0;
  for (int run = 0; run < std::max(1, std::atoi(argv[3])); ++run) {
    const auto start = std::chrono::steady_clock::now();
    scan->click();
    while (!stop->isHidden()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (run == 0 || seconds < best) best = seconds;
  }
  const int rows = window.findChild<QTreeView*>("FVirtualTree")->model()->rowCount();
  std::printf("%.3f %d %s\n", best, rows,
              window.findChild<QLabel*>("statBottom1")->text().toStdString().c_str());
  return 0;
}
