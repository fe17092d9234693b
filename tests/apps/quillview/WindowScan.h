// Runs the window's scan as a user does, for the window tests and the screenshot tool:
// the scan's walk runs on a thread of its own, so the click returns at once.
#pragma once

#include <QCoreApplication>
#include <QPushButton>
#include <QWidget>

// Serves events until a scan under way has ended, which hides the Stop button again (a
// scan that does not start never shows it).
inline void WaitForScan(QWidget& AWindow) {
  const QPushButton* stop = AWindow.findChild<QPushButton*>(QStringLiteral("btnStop"));
  while (!stop->isHidden()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Clicks Scan and serves events until the scan has ended.
inline void ClickScanAndWait(QWidget& AWindow) {
  AWindow.findChild<QPushButton*>(QStringLiteral("btnRun"))->click();
  WaitForScan(AWindow);
}
