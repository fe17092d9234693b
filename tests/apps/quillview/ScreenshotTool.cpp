// Saves a picture of the window after a scan of a small sample cache, sorted by file name:
// quillview_screenshot OUT.png (the picture of the README, docs/quillview.png).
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
#include "frm_MainInfo.h"

namespace {

// The test fixture and a few more tile files of a second zoom level.
std::vector<TSampleFile> PictureFiles() {
  std::vector<TSampleFile> files = SampleFiles();
  const TBerkeleyDBVerifyStatus states[] = {vsOK, vsOK, vsOK, vsError, vsOK, vsNone};
  for (int i = 0; i < 12; ++i) {
    const std::string name = "z12/2/1/" + std::to_string(2040 + i) + ".1371.sdb";
    files.push_back(
        {name, static_cast<size_t>(40000 + 9000 * i), i % 6 != 5, states[i % 6], i == 7});
  }
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: quillview_screenshot OUT.png\n";
    return 2;
  }
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const std::string out = std::filesystem::absolute(argv[1]).string();
  QApplication app(argc, argv);
  TempDir temp;
  CurrentDirGuard currentDir(temp.Path());
  // A cache root relative to the current folder keeps the temporary folder's name out of
  // the picture.
  MakeSampleCache("cache/", "db_verify.db3", PictureFiles());
  TMainInfoStartOptions options;
  options.CachePath = "cache/";
  TfrmMainInfo window(options);
  window.show();
  window.findChild<QPushButton*>("btnRun")->click();
  emit window.findChild<QTreeView*>("FVirtualTree")->header()->sectionClicked(1);
  QCoreApplication::processEvents();
  if (!window.grab().save(QString::fromStdString(out))) {
    std::cerr << "quillview_screenshot: cannot write " << out << '\n';
    return 1;
  }
  return 0;
}
