// The window under a real X server (Xvfb) and window manager (openbox), which puts a frame
// around it: the stored bounds are those of the window with its frame, so a window stored
// off the screen or larger than it opens with its whole frame on the screen, and what is
// saved is the frame's place and size.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRect>

#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"

namespace {

// One line of the frame probe.
struct TProbed {
  QRect Frame, Client, Available;
};

QRect ReadRect(std::istream& AIn) {
  int x = 0, y = 0, width = 0, height = 0;
  AIn >> x >> y >> width >> height;
  return QRect(x, y, width, height);
}

std::vector<TProbed> ReadProbed(const std::string& AOutput) {
  std::vector<TProbed> probed;
  std::istringstream lines(AOutput);
  std::string word;
  while (lines >> word) {
    TProbed line;
    line.Frame = ReadRect(lines);
    lines >> word;
    line.Client = ReadRect(lines);
    lines >> word;
    line.Available = ReadRect(lines);
    probed.push_back(line);
  }
  return probed;
}

TEST(FramedWindowTest, TheWholeFrameIsOnTheScreenAndTheFrameIsStored) {
  const struct {
    const char* Name;
    const char* Keys;
  } cases[] = {
      {"fits", "Left=40\nTop=50\nWidth=640\nHeight=440\n"},
      {"off the corner", "Left=3000\nTop=2000\nWidth=715\nHeight=480\n"},
      {"larger than the screen", "Left=0\nTop=0\nWidth=5000\nHeight=4000\n"},
      {"far off before the screen", "Left=-9000\nTop=-9000\nWidth=715\nHeight=480\n"},
  };
  TempDir temp;
  QStringList arguments = {"-a", "-s", "-screen 0 1280x1024x24",
                           QStringLiteral(QUILL_WITH_WINDOW_MANAGER),
                           QStringLiteral(QUILLVIEW_FRAME_PROBE)};
  for (const auto& c : cases) {
    temp.Write(std::string(c.Name) + "/quillmap.ini", std::string("[MainInfo]\n") + c.Keys);
    arguments << QString::fromStdString(temp / c.Name);
  }
  QProcess probe;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "xcb");
  environment.insert("LSAN_OPTIONS", "suppressions=" QUILL_X11_LEAKS);
  probe.setProcessEnvironment(environment);
  probe.start("xvfb-run", arguments);
  ASSERT_TRUE(probe.waitForFinished(180000));
  const std::string output = probe.readAllStandardOutput().toStdString();
  ASSERT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
  const std::vector<TProbed> probed = ReadProbed(output);
  ASSERT_EQ(probed.size(), std::size(cases)) << output;
  for (size_t i = 0; i < probed.size(); ++i) {
    SCOPED_TRACE(cases[i].Name);
    const QRect frame = probed[i].Frame;
    EXPECT_NE(frame, probed[i].Client) << "framed by the window manager";
    EXPECT_TRUE(probed[i].Available.contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    if (i == 0) {
      EXPECT_EQ(frame, QRect(40, 50, 640, 440));
    }
    const std::string saved = ReadFileText(temp / (std::string(cases[i].Name) + "/quillmap.ini"));
    for (const std::string& line :
         {"Left=" + std::to_string(frame.x()), "Top=" + std::to_string(frame.y()),
          "Width=" + std::to_string(frame.width()), "Height=" + std::to_string(frame.height())}) {
      EXPECT_NE(saved.find("\r\n" + line + "\r\n"), std::string::npos) << line << "\n" << saved;
    }
  }
}

}  // namespace
