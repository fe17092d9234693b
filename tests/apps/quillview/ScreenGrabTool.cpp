// Saves a picture of the whole screen of the X display $DISPLAY: quillview_grab OUT.png.
// The test under a real X server takes its pictures with it.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <iostream>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: quillview_grab OUT.png\n";
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "xcb");
  QGuiApplication app(argc, argv);
  const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
  if (screen.isNull() || !screen.save(QString::fromLocal8Bit(argv[1]))) {
    std::cerr << "quillview_grab: cannot take or write the picture " << argv[1] << '\n';
    return 1;
  }
  return 0;
}
