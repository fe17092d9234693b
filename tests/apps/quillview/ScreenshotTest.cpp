// The README's picture as the screenshot tool makes it: it must show the rows of every
// recorded state in their colours, which a sample the scan cannot look up would not.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QProcess>

#include <map>

#include "TempDir.h"

namespace {

TEST(ScreenshotTest, ThePictureShowsRecordedRowsInTheirColours) {
  TempDir temp;
  const QString out = QString::fromStdString(temp / "shot.png");
  QProcess tool;
  tool.start(QStringLiteral(QUILLVIEW_SCREENSHOT), {out});
  ASSERT_TRUE(tool.waitForFinished(60000));
  ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
  const QImage picture(out);
  ASSERT_FALSE(picture.isNull());
  // Pixels of each row colour; a row is at least 10 pixels high and 500 wide.
  std::map<QRgb, int> counts = {{qRgb(236, 255, 242), 0},   // OK
                                {qRgb(255, 236, 236), 0},   // Error and Busy
                                {qRgb(236, 242, 255), 0}};  // Changed
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const auto it = counts.find(picture.pixel(x, y) | 0xFF000000u);
      if (it != counts.end()) ++it->second;
    }
  }
  for (const auto& [color, count] : counts) {
    EXPECT_GT(count, 5000) << QColor(color).name().toStdString();
  }
}

}  // namespace
