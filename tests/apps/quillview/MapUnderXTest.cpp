// The map under a real X server: Xvfb with the window manager openbox (scripts/setup.sh
// installs both), quillview started as a user starts it, "--view map --zoom 5 --cache
// ROOT", on a cache of known files. The screen, taken with quillview_grab, must show each
// known cell of z5 in its status colour at the place the map's fit gives it, and an empty
// block as the map's background.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "SampleCache.h"
#include "TempDir.h"
#include "u_FileListModel.h"
#include "u_MapRaster.h"

namespace {

using namespace std::chrono_literals;

// The known files of z5, a block area of 4 x 3 with one block empty, and more files in z6,
// so that z5 is not the level quillview shows of itself.
struct TKnownCell {
  int X, Y;
  TBerkeleyDBVerifyStatus Status;
  bool Recorded, Changed;
};
const TKnownCell kCells[] = {
    {10, 20, vsOK, true, false},      {11, 20, vsError, true, false},
    {12, 20, vsOK, true, true},       {13, 20, vsNone, false, false},
    {10, 21, vsBusy, true, false},    {11, 21, vsOK, true, false},
    {12, 21, vsAborted, true, false}, {13, 21, vsOK, true, false},
    {10, 22, vsError, true, false},   {12, 22, vsOK, true, false},
    {13, 22, vsOK, true, true},
};
constexpr int kEmptyX = 11, kEmptyY = 22;

std::vector<TSampleFile> KnownFiles() {
  std::vector<TSampleFile> files;
  for (const TKnownCell& cell : kCells) {
    files.push_back({"z5/0/0/" + std::to_string(cell.X) + "." + std::to_string(cell.Y) + ".sdb",
                     100, cell.Recorded, cell.Status, cell.Changed});
  }
  for (int i = 0; i < 20; ++i) {
    files.push_back({"z6/0/0/" + std::to_string(i) + ".0.sdb", 100, true, vsOK, false});
  }
  return files;
}

QRgb ExpectedColor(const TKnownCell& ACell) {
  TTreeNodeRec row;
  row.VerifyStatus = ACell.Status;
  row.IsChanged = ACell.Changed;
  return StatusColor(TColorsRec(), row).rgb();
}

// A program of the test, ended when the object goes.
class TRunning {
 public:
  TRunning(const QString& AProgram, const QStringList& AArgs, const QProcessEnvironment& AEnv,
           const QString& AFolder = QString()) {
    FProcess.setProcessEnvironment(AEnv);
    FProcess.setWorkingDirectory(AFolder);
    FProcess.start(AProgram, AArgs);
    FProcess.waitForStarted();
  }
  ~TRunning() {
    FProcess.terminate();
    if (!FProcess.waitForFinished(5000)) FProcess.kill();
    FProcess.waitForFinished(5000);
  }
  QProcess& Process() { return FProcess; }

 private:
  QProcess FProcess;
};

// Returns the display number that Xvfb writes once it takes clients.
std::optional<QString> DisplayOf(QProcess& AXvfb) {
  QByteArray out;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!out.contains('\n') && std::chrono::steady_clock::now() < deadline) {
    if (!AXvfb.waitForReadyRead(1000) && AXvfb.state() != QProcess::Running) return std::nullopt;
    out += AXvfb.readAllStandardOutput();
  }
  if (!out.contains('\n')) return std::nullopt;
  return QStringLiteral(":") + QString::fromLatin1(out.trimmed());
}

// Returns the canvas of the map on the screen: the background's first pixel from the top
// is its top-left corner (the fit leaves a margin all round), and its top row and left
// column are background to its edges.
std::optional<QRect> FindCanvas(const QImage& AScreen) {
  for (int y = 0; y < AScreen.height(); ++y) {
    for (int x = 0; x < AScreen.width(); ++x) {
      if ((AScreen.pixel(x, y) | 0xFF000000u) != kMapBackground) continue;
      int right = x, bottom = y;
      while (right + 1 < AScreen.width() && AScreen.pixel(right + 1, y) == kMapBackground) ++right;
      while (bottom + 1 < AScreen.height() && AScreen.pixel(x, bottom + 1) == kMapBackground) {
        ++bottom;
      }
      return QRect(QPoint(x, y), QPoint(right, bottom));
    }
  }
  return std::nullopt;
}

// Returns what differs from the expected map on the screen, "" when nothing does.
std::string CompareMap(const QImage& AScreen) {
  const std::optional<QRect> canvas = FindCanvas(AScreen.convertToFormat(QImage::Format_RGB32));
  if (!canvas || canvas->width() < 100 || canvas->height() < 60) return "no map on the screen";
  const TMapViewport viewport = FitViewport({10, 20, 13, 22}, canvas->size());
  const auto pixelOf = [&](int AX, int AY) {
    const QPoint at = canvas->topLeft() + viewport.ToCanvas({AX + 0.5, AY + 0.5}).toPoint();
    return AScreen.pixel(at) | 0xFF000000u;
  };
  std::string differences;
  for (const TKnownCell& cell : kCells) {
    if (pixelOf(cell.X, cell.Y) != ExpectedColor(cell)) {
      differences += "block " + std::to_string(cell.X) + "," + std::to_string(cell.Y) + " is " +
                     QColor(pixelOf(cell.X, cell.Y)).name().toStdString() + ", not " +
                     QColor(ExpectedColor(cell)).name().toStdString() + "; ";
    }
  }
  if (pixelOf(kEmptyX, kEmptyY) != kMapBackground) differences += "the empty block is drawn; ";
  return differences;
}

TEST(MapUnderXTest, TheMapShowsTheKnownCellsInTheirStatusColours) {
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
  ASSERT_FALSE(xvfb.isEmpty() || openbox.isEmpty()) << "Xvfb or openbox missing: scripts/setup.sh";
  TempDir temp;
  MakeSampleCache(temp / "cache/", temp / "db_verify.db3", KnownFiles());
  // The window lies above the middle of the screen, where the pointer rests.
  temp.Write("quillmap.ini",
             "[MainInfo]\nLeft=0\nTop=0\nWidth=1000\nHeight=420\nSplitterPos=300\n");

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  TRunning server(xvfb, {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                  env);
  const std::optional<QString> display = DisplayOf(server.Process());
  ASSERT_TRUE(display.has_value()) << server.Process().readAllStandardError().toStdString();
  env.insert(QStringLiteral("DISPLAY"), *display);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  // A window mapped while the window manager starts may be lost: quillview starts once
  // openbox has run its startup command.
  const QString ready = QString::fromStdString(temp / "manager-ready");
  TRunning manager(openbox, {"--startup", "touch " + ready}, env);
  const auto started = std::chrono::steady_clock::now() + 30s;
  while (!QFile::exists(ready) && std::chrono::steady_clock::now() < started) {
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(QFile::exists(ready)) << manager.Process().readAllStandardError().toStdString();
  const QString folder = QString::fromStdString(temp.Path().string());
  TRunning view(QStringLiteral(QUILL_BIN_DIR "/quillview"),
                {"--view", "map", "--zoom", "5", "--cache", "cache/"}, env, folder);

  const QString shot = QString::fromStdString(temp / "screen.png");
  std::string differences = "no picture taken";
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!differences.empty() && std::chrono::steady_clock::now() < deadline &&
         view.Process().state() == QProcess::Running) {
    std::this_thread::sleep_for(250ms);
    QProcess grab;
    grab.setProcessEnvironment(env);
    grab.start(QStringLiteral(QUILLVIEW_GRAB), {shot});
    if (!grab.waitForFinished(30000) || grab.exitCode() != 0) {
      differences = "quillview_grab failed: " + grab.readAllStandardError().toStdString();
      continue;
    }
    differences = CompareMap(QImage(shot));
  }
  EXPECT_EQ(differences, "") << view.Process().readAllStandardError().toStdString();
}

}  // namespace
