// The file list with a million rows of tile file names as a scan gives them: sorting by
// FileName, Size and Status, the first paint after the rows arrive, and memory per row.
// Runs headless (offscreen) unless a platform is chosen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QPixmap>
#include <QTreeView>

#include <cinttypes>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "HeapInUse.h"
#include "u_FileListModel.h"
#include "u_TestControl.h"
#include "u_TileRecordsJob.h"
#include "u_WorkerMain.h"

namespace {

constexpr size_t kRowCount = 1000000;

// Returns kRowCount rows in scan order: zoom folders z10 to z18, block folders, names
// "<x>.<y>.sdb"; sizes from 4 kB to 50 MB; a mix of every verification state.
const std::vector<TTreeNodeRec>& SampleRows() {
  static const std::vector<TTreeNodeRec> rows = [] {
    std::mt19937_64 random(20261221);
    std::vector<TTreeNodeRec> made;
    made.reserve(kRowCount);
    for (size_t i = 0; i < kRowCount; ++i) {
      const int zoom = 10 + static_cast<int>(random() % 9);
      const uint64_t span = uint64_t{1} << (zoom - 1);
      const uint64_t x = random() % span, y = random() % span;
      TTreeNodeRec row;
      char name[64];
      std::snprintf(name, sizeof name, "z%d/%" PRIu64 "/%" PRIu64 "/%" PRIu64 ".%" PRIu64 ".sdb",
                    zoom, x >> 10, y >> 10, x, y);
      row.FileName = name;
      row.FileSize = 4096 + static_cast<int64_t>(random() % (50 << 20));
      row.VerifyStatus = static_cast<TBerkeleyDBVerifyStatus>(random() % 5);
      row.IsChanged = random() % 10 == 0;
      row.VerifyTime = row.VerifyStatus == vsNone ? 0 : 46000 + (random() % 100000) / 1000.0;
      made.push_back(std::move(row));
    }
    return made;
  }();
  return rows;
}

void BM_Sort(benchmark::State& AState) {
  const int column = static_cast<int>(AState.range(0));
  TFileListModel model;
  for (auto _ : AState) {
    AState.PauseTiming();
    model.SetSortState({-1, Qt::AscendingOrder});
    model.SetRows(std::vector<TTreeNodeRec>(SampleRows()));
    AState.ResumeTiming();
    model.SetSortState({column, Qt::AscendingOrder});
  }
  AState.SetLabel(kFileListColumnNames[column]);
}
BENCHMARK(BM_Sort)
    ->Arg(flcFileName)
    ->Arg(flcSize)
    ->Arg(flcStatus)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// From the rows' arrival in one reset to the painted list of the window's default size.
void BM_FirstPaint(benchmark::State& AState) {
  TFileListModel model;
  model.SetColumnNames({"Num", "FileName", "Status", "Size", "Verified"});
  QTreeView view;
  view.setUniformRowHeights(true);
  view.setRootIsDecorated(false);
  view.header()->setStretchLastSection(false);
  view.setModel(&model);
  view.resize(715, 397);
  view.show();
  QCoreApplication::processEvents();
  for (auto _ : AState) {
    AState.PauseTiming();
    model.Clear();
    std::vector<TTreeNodeRec> rows(SampleRows());
    view.grab();
    AState.ResumeTiming();
    model.SetRows(std::move(rows));
    benchmark::DoNotOptimize(view.grab());
  }
}
BENCHMARK(BM_FirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Heap bytes the model holds per row, names included, after a sort.
void BM_MemoryPerRow(benchmark::State& AState) {
  SampleRows();
  for (auto _ : AState) {
    const size_t before = HeapInUse();
    TFileListModel model;
    model.SetRows(std::vector<TTreeNodeRec>(SampleRows()));
    model.SetSortState({flcFileName, Qt::AscendingOrder});
    AState.counters["bytes_per_row"] = static_cast<double>(HeapInUse() - before) / kRowCount;
  }
}
BENCHMARK(BM_MemoryPerRow)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // The tiles view reads its files through workers of this program.
  const int worker = RunWorkerIfAsked(
      argc, argv, {{wjTileRecords, MakeTileRecordsJobHandler(TestControlFromEnvironment())}});
  if (worker != kNotAWorker) return worker;
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
