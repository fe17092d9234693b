// The tiles view on a file of 100 JPEG tiles of about 10 kB each (1 MB): from the
// selection of its row to the tiles on screen, through the worker, the decode and the
// paint.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTreeView>

#include <fstream>
#include <random>

#include "TempDir.h"
#include "TestImages.h"
#include "TileDatabase.h"
#include "u_FileListModel.h"
#include "u_TilesView.h"
#include "u_WorkerProcess.h"

namespace {

constexpr int kTiles = 100;

// Writes a JPEG of noisy pixels, about 10 kB, and the body list naming it.
std::string NoisyJpegList(const TempDir& ATemp) {
  TImageBytes pixels = PatternPixels(256, 256);
  std::mt19937 random(7);
  for (uint8_t& byte : pixels) byte = static_cast<uint8_t>(byte + random() % 24);
  const TImageBytes jpeg = EncodeJpeg(pixels, 256, 256, false, 60);
  const std::string body = ATemp / "tile.jpg", list = ATemp / "bodies.txt";
  std::ofstream(body, std::ios::binary)
      .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
  std::ofstream(list) << body << '\n';
  return list;
}

void BM_TilesOfAFile(benchmark::State& AState) {
  const TempDir temp;
  const std::string root = temp / "cache/";
  // Two such files, selected in turn: a file already shown is not read again.
  const std::string bodies = NoisyJpegList(temp);
  std::vector<TTreeNodeRec> rows(2);
  rows[0].FileName = "z8/0/0/0.0.sdb";
  rows[1].FileName = "z8/0/0/1.0.sdb";
  for (const TTreeNodeRec& row : rows) {
    if (!MakeTileFile(root + row.FileName,
                      {"--records", std::to_string(kTiles), "--bodies", bodies})) {
      AState.SkipWithError("cannot make the tile files");
      return;
    }
  }
  TFileListModel model;
  model.SetRows(std::move(rows));
  QTreeView tree;
  tree.setModel(&model);
  TTilesView view(
      &model, &tree, [&root] { return root; }, SelfExecutable());
  view.resize(800, 800);
  view.show();
  int next = 0;
  for (auto _ : AState) {
    QSignalSpy shown(&view, &TTilesView::SheetShown);
    tree.selectionModel()->select(model.index(next, 0),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!shown.wait(10000)) AState.SkipWithError("the tiles did not come");
    view.repaint();
    next = 1 - next;
  }
  AState.counters["file_bytes"] =
      static_cast<double>(std::filesystem::file_size(root + model.Row(0).FileName));
}
BENCHMARK(BM_TilesOfAFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
