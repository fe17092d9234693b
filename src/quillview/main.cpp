// quillview: the inspector window of a tile cache folder.
#include <QApplication>
#include <QMessageBox>

#include <cstdlib>
#include <iostream>

#include "frm_MainInfo.h"
#include "u_Exceptions.h"
#include "u_ViewOptions.h"

namespace {

// Returns whether Qt has somewhere to show the window.
bool HasDisplay() {
  // A variable set to an empty text counts as present; only a null pointer means unset.
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM");
}

}  // namespace

int main(int argc, char* argv[]) {
  TMainInfoStartOptions options;
  // Parsed before QApplication exists, so "--help" works without a display. Qt's own options never
  // reach Qt: they are unknown arguments here.
  const int parsed = ParseViewOptions({argv + 1, argv + argc}, options, std::cout, std::cerr);
  if (parsed != kViewContinue) return parsed;
  // Qt aborts the process when no platform plugin can start, so this comes first.
  if (!HasDisplay()) {
    std::cerr << "quillview: no display (set DISPLAY or WAYLAND_DISPLAY, or "
                 "QT_QPA_PLATFORM=offscreen)\n";
    return EXIT_FAILURE;
  }
  QApplication app(argc, argv);
  try {
    TfrmMainInfo window(options);
    window.show();
    return QApplication::exec();
  } catch (...) {
    const TCaughtError error = DescribeCurrentException();
    // Standard error gets the text first, because the message box blocks until it is closed.
    std::cerr << "quillview: [" << error.Kind << "] " << error.Message << '\n';
    QMessageBox::critical(nullptr, QStringLiteral("quillview"),
                          QString::fromStdString(error.Message));
    return EXIT_FAILURE;
  }
}
