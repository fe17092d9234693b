// Opens the window once in each folder given, on that folder's settings, under the X server
// and window manager of DISPLAY; waits until the manager has framed it and it has stopped
// moving, writes one line
//   frame X Y W H client X Y W H available X Y W H
// and closes the window, which saves its settings: quillview_frame_probe FOLDER...
#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QThread>

#include <iostream>
#include <memory>

#include "TempDir.h"
#include "frm_MainInfo.h"

namespace {

constexpr int kStillFor = 500;    // ms the frame must keep its place and size
constexpr int kDeadline = 20000;  // ms to wait for that

// Serves events for AMilliseconds.
void ServeEvents(int AMilliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < AMilliseconds) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
}

// Returns whether the window was framed and then kept its frame still for kStillFor.
bool WaitUntilFramedAndStill(const QWidget& AWindow) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < kDeadline) {
    const QRect frame = AWindow.frameGeometry();
    ServeEvents(kStillFor);
    if (frame != AWindow.geometry() && AWindow.frameGeometry() == frame) return true;
  }
  return false;
}

std::ostream& operator<<(std::ostream& AOut, const QRect& ARect) {
  return AOut << ARect.x() << ' ' << ARect.y() << ' ' << ARect.width() << ' ' << ARect.height();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  for (int i = 1; i < argc; ++i) {
    const CurrentDirGuard folder(argv[i]);
    auto window = std::make_unique<TfrmMainInfo>();
    window->show();
    if (!WaitUntilFramedAndStill(*window)) {
      std::cerr << "quillview_frame_probe: the window was not framed in " << argv[i] << '\n';
      return 1;
    }
    std::cout << "frame " << window->frameGeometry() << " client " << window->geometry()
              << " available " << window->screen()->availableGeometry() << std::endl;
    window.reset();
  }
  return 0;
}
