// Saves a picture of the window after a scan of a small sample cache, sorted by file name,
// with the map of its second zoom level beside the list: quillview_screenshot OUT.png (the
// picture of the README, docs/quillview.png). Unless a platform is chosen it draws offscreen,
// on a screen large enough for the window.
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

#include <iostream>
#include <string>
#include <vector>

#include "SampleCache.h"
#include "TempDir.h"
#include "WindowScan.h"
#include "frm_MainInfo.h"
#include "u_FileListModel.h"

namespace {

// The window's settings: its size and the list's width beside the map.
constexpr const char* kSettings =
    "[MainInfo]\nLeft=0\nTop=0\nWidth=1000\nHeight=540\nSplitterPos=530\n";
constexpr const char* kScreen =
    R"({"screens": [{"name": "picture", "x": 0, "y": 0, "width": 1280, "height": 1024}]})";

// The test fixture and an oval area of blocks of a second zoom level: mostly OK, a patch
// of errors, a few changed files and files without a record.
std::vector<TSampleFile> PictureFiles() {
  std::vector<TSampleFile> files = SampleFiles();
  for (int y = 0; y < 11; ++y) {
    for (int x = 0; x < 18; ++x) {
      const double dx = (x - 8.5) / 9.5, dy = (y - 5) / 5.8;
      if (dx * dx + dy * dy > 1) continue;
      const bool error = (x - 12) * (x - 12) + (y - 3) * (y - 3) <= 3;
      const bool unrecorded = !error && (x + 2 * y) % 9 == 0;
      const std::string name =
          "z12/2/1/" + std::to_string(2040 + x) + "." + std::to_string(1371 + y) + ".sdb";
      files.push_back({name, static_cast<size_t>(40000 + 9000 * ((x * 7 + y) % 13)), !unrecorded,
                       error ? vsError : vsOK, !error && (x * y) % 17 == 6});
    }
  }
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: quillview_screenshot OUT.png\n";
    return 2;
  }
  const std::string out = std::filesystem::absolute(argv[1]).string();
  TempDir temp;
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM",
            ("offscreen:configfile=" + temp.Write("screen.json", kScreen)).c_str());
  }
  QApplication app(argc, argv);
  CurrentDirGuard currentDir(temp.Path());
  temp.Write("quillmap.ini", kSettings);
  // A cache root relative to the current folder keeps the temporary folder's name out of
  // the picture.
  MakeSampleCache("cache/", "db_verify.db3", PictureFiles());
  TMainInfoStartOptions options;
  options.CachePath = "cache/";
  options.View = vkMap;
  options.MapZoom = 12;
  TfrmMainInfo window(options);
  window.show();
  ClickScanAndWait(window);
  auto* tree = window.findChild<QTreeView*>("FVirtualTree");
  emit tree->header()->sectionClicked(1);
  // A file selected: its row in the list, its frame on the map.
  const auto* rows = qobject_cast<const TFileListModel*>(tree->model());
  const QModelIndex selected = rows->index(rows->FindRow("z12/2/1/2041.1376.sdb"), 0);
  tree->selectionModel()->setCurrentIndex(
      selected, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  tree->scrollTo(selected);
  QCoreApplication::processEvents();
  if (!window.grab().save(QString::fromStdString(out))) {
    std::cerr << "quillview_screenshot: cannot write " << out << '\n';
    return 1;
  }
  return 0;
}
