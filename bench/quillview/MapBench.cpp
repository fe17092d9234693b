// The map of a cache of a million tile files, each zoom level a block area twice as wide
// and high as the one above it: the map drawn after the rows arrive, a repaint while
// panning, taking the cells anew (as after a sort), and the map's memory per file.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTreeView>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "HeapInUse.h"
#include "u_FileListModel.h"
#include "u_MapCanvas.h"
#include "u_MapView.h"

namespace {

constexpr size_t kFileCount = 1000000;
constexpr int kDeepest = 16;  // z16: 750 x 1000 blocks, z15: 375 x 500, ...

// Returns kFileCount rows level by level from z16 up, block by block: 90% OK, the rest
// Error, Changed and without a record.
const std::vector<TTreeNodeRec>& MapRows() {
  static const std::vector<TTreeNodeRec> rows = [] {
    std::mt19937 random(20261221);
    std::vector<TTreeNodeRec> made;
    made.reserve(kFileCount);
    for (int zoom = kDeepest, width = 750, height = 1000; made.size() < kFileCount;
         --zoom, width = (width + 1) / 2, height = (height + 1) / 2) {
      for (int y = 0; y < height && made.size() < kFileCount; ++y) {
        for (int x = 0; x < width && made.size() < kFileCount; ++x) {
          TTreeNodeRec row;
          row.FileName = "z" + std::to_string(zoom) + "/" + std::to_string(x >> 10) + "/" +
                         std::to_string(y >> 10) + "/" + std::to_string(x) + "." +
                         std::to_string(y) + ".sdb";
          const unsigned dice = random() % 100;
          row.VerifyStatus = dice < 90 ? vsOK : dice < 93 ? vsError : dice < 95 ? vsOK : vsNone;
          row.IsChanged = dice >= 93 && dice < 95;
          made.push_back(std::move(row));
        }
      }
    }
    return made;
  }();
  return rows;
}

// The list and the map beside it, shown, with the canvas at ACanvas.
struct TMapWindow {
  explicit TMapWindow(QSize ACanvas) {
    Tree.setModel(&List);
    Map = std::make_unique<TMapView>(&List, &Tree);
    Map->SetZoom(kDeepest);
    Map->show();
    QCoreApplication::processEvents();
    Canvas = Map->findChild<TMapCanvas*>("FMapCanvas");
    Map->resize(Map->size() + ACanvas - Canvas->size());
    QCoreApplication::processEvents();
  }
  TFileListModel List;
  QTreeView Tree;
  std::unique_ptr<TMapView> Map;
  TMapCanvas* Canvas = nullptr;
};

// Returns the shown cells of the level shown that lie in the canvas.
int64_t CellsInView(const TMapModel& AModel, const TMapCanvas& ACanvas) {
  const QPointF first = ACanvas.Viewport().ToMap({0, 0});
  const QPointF last = ACanvas.Viewport().ToMap(QPointF(ACanvas.width(), ACanvas.height()));
  int64_t cells = 0;
  for (const TMapCell& cell : AModel.Cells()) {
    cells += cell.Zoom == ACanvas.Zoom() && cell.X + 1 > first.x() && cell.X < last.x() &&
             cell.Y + 1 > first.y() && cell.Y < last.y();
  }
  return cells;
}

// From the rows' arrival in one reset, as at the end of a scan, to the drawn map of the
// level with the most files, fitted into the canvas.
void BM_MapFirstDraw(benchmark::State& AState) {
  TMapWindow window(QSize(800, 600));
  for (auto _ : AState) {
    AState.PauseTiming();
    window.List.Clear();
    std::vector<TTreeNodeRec> rows(MapRows());
    AState.ResumeTiming();
    window.List.SetRows(std::move(rows));
    window.Canvas->repaint();
  }
  AState.counters["cells_in_view"] =
      static_cast<double>(CellsInView(window.Map->Model(), *window.Canvas));
}
BENCHMARK(BM_MapFirstDraw)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// One step of a drag by a pixel and the repaint it asks for, with level zN fitted.
void BM_MapPan(benchmark::State& AState) {
  TMapWindow window(QSize(800, 600));
  window.List.SetRows(std::vector<TTreeNodeRec>(MapRows()));
  window.Map->SetZoom(static_cast<int>(AState.range(0)));
  TMapCanvas& canvas = *window.Canvas;
  QPointF at(400, 300);
  const auto moveTo = [&](QPointF ATo) {
    QMouseEvent move(QEvent::MouseMove, ATo, canvas.mapToGlobal(ATo), Qt::NoButton, Qt::LeftButton,
                     {});
    QCoreApplication::sendEvent(&canvas, &move);
  };
  QMouseEvent press(QEvent::MouseButtonPress, at, canvas.mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, {});
  QCoreApplication::sendEvent(&canvas, &press);
  at.rx() += 20;  // past the drag distance: the drag starts
  moveTo(at);
  double step = 1;
  for (auto _ : AState) {
    step = -step;
    at.rx() += step;
    moveTo(at);
    canvas.repaint();
  }
  AState.counters["cells_in_view"] = static_cast<double>(CellsInView(window.Map->Model(), canvas));
  AState.counters["pixels_per_block"] = canvas.Viewport().Scale;
}
BENCHMARK(BM_MapPan)->Arg(15)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

// Taking every row's cell anew, as after the list was sorted.
void BM_MapRebuild(benchmark::State& AState) {
  TFileListModel list;
  list.SetRows(std::vector<TTreeNodeRec>(MapRows()));
  TMapModel map(list);
  for (auto _ : AState) map.Rebuild();
}
BENCHMARK(BM_MapRebuild)->Unit(benchmark::kMillisecond)->UseRealTime();

// Heap bytes the map model holds per file, its cells taken.
void BM_MapMemoryPerFile(benchmark::State& AState) {
  TFileListModel list;
  list.SetRows(std::vector<TTreeNodeRec>(MapRows()));
  for (auto _ : AState) {
    const size_t before = HeapInUse();
    TMapModel map(list);
    map.Rebuild();
    AState.counters["bytes_per_file"] = static_cast<double>(HeapInUse() - before) / kFileCount;
  }
}
BENCHMARK(BM_MapMemoryPerFile)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
