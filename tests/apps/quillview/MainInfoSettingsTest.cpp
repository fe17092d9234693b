// The window against hand-edited and unusual settings files: bounds fitted into the
// screen, a cache path that would break the file, saves where the folder takes no new
// file, column state out of range, a settings file that is no regular file, the XDG
// places of the window started from the desktop menu; and the layout's gaps and button
// heights.
#include <sys/stat.h>

#include <algorithm>
#include <sstream>

#include "EnvironmentValue.h"
#include "MainInfoFixture.h"
#include "Unprivileged.h"
#include "u_ViewPlaces.h"
#include "u_WindowBounds.h"

namespace {

class MainInfoSettingsTest : public MainInfoTest {
 protected:
  void WriteSettings(const std::string& AMainInfo) {
    FTemp.Write("quillmap.ini", "[MainInfo]\n" + AMainInfo);
  }
  std::string Settings() const { return ReadFileText(FTemp / "quillmap.ini"); }
  // Returns the keys of the saved file in sorted order, and fails on a line that is not one.
  std::vector<std::string> SavedKeys() const {
    std::vector<std::string> keys;
    std::istringstream lines(Settings());
    std::string line;
    while (std::getline(lines, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line == "[MainInfo]") continue;
      const size_t eq = line.find('=');
      EXPECT_NE(eq, std::string::npos) << line;
      keys.push_back(line.substr(0, eq));
    }
    std::sort(keys.begin(), keys.end());
    return keys;
  }
  static QRect Available() { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

// Every key of the section, sorted.
const std::vector<std::string> kSavedKeys = {
    "CachePath",     "ColPosition_0", "ColPosition_1",    "ColPosition_2",
    "ColPosition_3", "ColPosition_4", "ColSize_0",        "ColSize_1",
    "ColSize_2",     "ColSize_3",     "ColSize_4",        "ColorForChanged",
    "ColorForErr",   "ColorForOK",    "ColorForUnk",      "Height",
    "Left",          "MapZoom",       "ShowWithOkStatus", "ShowWithUnkStatus",
    "SortColumn",    "SortDirection", "SplitterPos",      "Top",
    "View",          "Width"};

TEST_F(MainInfoSettingsTest, StoredBoundsAreFittedIntoTheScreenAndWhatWasShownIsStored) {
  const QRect screen = Available();
  const struct {
    const char* Name;
    std::string Keys;
  } cases[] = {
      {"fits", "Left=40\nTop=50\nWidth=640\nHeight=440\n"},
      {"off the corner", "Left=3000\nTop=2000\nWidth=715\nHeight=480\n"},
      {"larger than the screen", "Left=0\nTop=0\nWidth=5000\nHeight=4000\n"},
      {"far off before the screen", "Left=-9000\nTop=-9000\nWidth=715\nHeight=480\n"},
      {"extreme", "Left=2147483647\nTop=2147483000\nWidth=2147483647\nHeight=480\n"},
      {"extreme negative", "Left=-2147483648\nTop=-2147483648\nWidth=-2147483648\nHeight=-1\n"},
      {"too small", "Left=10\nTop=10\nWidth=1\nHeight=0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteSettings(c.Keys);
    OpenWindow();
    const QRect shown = FWindow->geometry();
    const QRect frame = FWindow->frameGeometry();
    EXPECT_TRUE(screen.contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    EXPECT_GE(shown.width(), FWindow->minimumSizeHint().width());
    EXPECT_GE(shown.height(), FWindow->minimumSizeHint().height());
    if (std::string(c.Name) == "fits") {
      EXPECT_EQ(frame, QRect(40, 50, 640, 440));
    }
    CloseWindow();
    const std::string saved = Settings();
    for (const std::string& line :
         {"Left=" + std::to_string(frame.x()), "Top=" + std::to_string(frame.y()),
          "Width=" + std::to_string(frame.width()), "Height=" + std::to_string(frame.height())}) {
      EXPECT_NE(saved.find("\r\n" + line + "\r\n"), std::string::npos) << line;
    }
  }
}

TEST(WindowBoundsTest, TheScreenOverlappedMostTakesTheWindow) {
  const QList<QRect> screens = {QRect(0, 0, 1280, 1024), QRect(1280, 0, 1920, 1080)};
  const QSize minimum(300, 200);
  const struct {
    const char* Name;
    TRect Stored;
    QRect Shown;
  } cases[] = {
      {"kept on the second screen", {1400, 100, 2115, 580}, QRect(1400, 100, 715, 480)},
      {"mostly on the second screen", {1200, 900, 1915, 1380}, QRect(1280, 600, 715, 480)},
      {"mostly on the primary", {1000, 0, 1400, 300}, QRect(880, 0, 400, 300)},
      {"on none: the primary", {-5000, 5000, -4285, 5480}, QRect(0, 544, 715, 480)},
      {"larger than the second", {1300, 0, 5300, 4000}, QRect(1280, 0, 1920, 1080)},
      {"below the minimum", {10, 10, 20, 20}, QRect(10, 10, 300, 200)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(FitBoundsToScreens(c.Stored, screens, minimum), c.Shown);
  }
}

// The only free text the window stores is the cache path; with a line break inside it,
// the saved file would hold a line of the user's choosing.
TEST_F(MainInfoSettingsTest, ACachePathWithALineBreakIsNotStoredAndTheUserIsTold) {
  WriteSettings("CachePath=/srv/cache/\nSortColumn=3\n");
  TMainInfoStartOptions options;
  options.CachePath = "/tmp/x\nSortColumn=0\n[Other]";
  {
    TMessageBoxAnswer answer(QMessageBox::Ok);
    OpenWindow(options);
    QTest::qWait(50);
    EXPECT_TRUE(answer.Text().contains("line break")) << answer.Text().toStdString();
  }
  EXPECT_EQ(Child<QLineEdit>("edtPath")->text(), QString::fromStdString(*options.CachePath));
  // Typing on in the same path tells nothing more; a path without a break is stored again.
  Child<QLineEdit>("edtPath")->setText("/tmp/x\r/y");
  QTest::qWait(50);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  CloseWindow();
  EXPECT_EQ(SavedKeys(), kSavedKeys);
  EXPECT_NE(Settings().find("\r\nCachePath=/srv/cache/\r\n"), std::string::npos) << Settings();
  EXPECT_NE(Settings().find("\r\nSortColumn=3\r\n"), std::string::npos) << Settings();

  OpenWindow();
  Child<QLineEdit>("edtPath")->setText("/srv/a\nb");
  Child<QLineEdit>("edtPath")->setText("  /srv/new cache/\n");  // trimmed: no break inside
  QTest::qWait(50);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  CloseWindow();
  EXPECT_NE(Settings().find("\r\nCachePath=/srv/new cache/\r\n"), std::string::npos) << Settings();
}

// The folder takes no new file, the file is writable: the settings are written in place.
TEST_F(MainInfoSettingsTest, SettingsAreSavedInPlaceWhereTheFolderTakesNoNewFile) {
  if (!RunsUnprivileged()) return;
  WriteSettings("CachePath=/old/\n");
  chmod(FTemp.Path().c_str(), 0555);
  OpenWindow();
  Child<QLineEdit>("edtPath")->setText("/new/");
  CloseWindow();
  chmod(FTemp.Path().c_str(), 0755);
  EXPECT_EQ(SavedKeys(), kSavedKeys);
  EXPECT_NE(Settings().find("\r\nCachePath=/new/\r\n"), std::string::npos) << Settings();
}

TEST_F(MainInfoSettingsTest, AFailedSaveIsReportedOnStandardError) {
  OpenWindow();
  // The file turned into a folder with content: neither rename nor writing in place works.
  FTemp.Write("quillmap.ini/inner");
  testing::internal::CaptureStderr();
  CloseWindow();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("quillview: [EWriteError] Cannot write file \"quillmap.ini\". "),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("(the settings are not saved)\n"), std::string::npos) << err;
}

// The folder takes the rename but cannot be opened for its sync: the line says that the
// settings are saved, not that they are lost.
TEST_F(MainInfoSettingsTest, ASaveWhoseFolderCannotBeSyncedSaysTheSettingsAreSaved) {
  if (!RunsUnprivileged()) return;
  WriteSettings("CachePath=/old/\n");
  OpenWindow();
  Child<QLineEdit>("edtPath")->setText("/new/");
  chmod(FTemp.Path().c_str(), 0333);
  testing::internal::CaptureStderr();
  CloseWindow();
  const std::string err = testing::internal::GetCapturedStderr();
  chmod(FTemp.Path().c_str(), 0755);
  EXPECT_EQ(err,
            "quillview: [EFolderSyncError] Cannot sync the folder of file \"quillmap.ini\". "
            "Permission denied; the new file is in place, complete, but may not survive a power "
            "cut (the settings are saved)\n");
  EXPECT_NE(Settings().find("\r\nCachePath=/new/\r\n"), std::string::npos) << Settings();
}

TEST_F(MainInfoSettingsTest, ASettingsFileThatIsNoRegularFileIsLeftAlone) {
  ASSERT_EQ(mkfifo((FTemp / "quillmap.ini").c_str(), 0644), 0);
  testing::internal::CaptureStderr();
  OpenWindow();  // would block on a FIFO opened for reading
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "quillview: [EFOpenError] Cannot open file \"quillmap.ini\". Not a regular file "
            "(starting with the default settings, which are not saved)\n");
  EXPECT_EQ(Header()->sectionSize(1), 300);
  Child<QLineEdit>("edtPath")->setText("/new/");
  CloseWindow();
  struct stat st {};
  ASSERT_EQ(stat((FTemp / "quillmap.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(MainInfoSettingsTest, ColumnStateOutOfRangeGivesTheDefaults) {
  WriteSettings(
      "ColSize_2=0\nColSize_3=-50\nColSize_4=999999\nColPosition_1=3\nSortColumn=0\n"
      "SortDirection=7\n");
  OpenWindow();
  Header()->setStretchLastSection(false);  // the columns' own widths, the last one unstretched
  const int widths[] = {50, 300, 80, 80, 150};
  for (int i = 0; i < TFileListModel::ColumnCount; ++i) {
    EXPECT_EQ(Header()->sectionSize(i), widths[i]) << i;
    EXPECT_EQ(Header()->visualIndex(i), i) << i;
    EXPECT_FALSE(Header()->isSectionHidden(i)) << i;
  }
  EXPECT_EQ(Model()->SortState(), (TFileListSortState{-1, Qt::AscendingOrder}));
}

// The layout's gaps of 6 pixels between neighbouring controls and 25-pixel buttons.
TEST_F(MainInfoSettingsTest, ControlsKeepTheirGapsAndButtonHeights) {
  OpenWindow();
  const auto gap = [&](const char* ALeft, const char* ARight) {
    const QRect left = Child<QWidget>(ALeft)->geometry();
    const QRect right = Child<QWidget>(ARight)->geometry();
    return right.left() - (left.right() + 1);
  };
  EXPECT_EQ(gap("lblRootCachePath", "edtPath"), 6);
  EXPECT_EQ(gap("edtPath", "btnSelectCachePath"), 6);
  EXPECT_EQ(gap("chkShowOk", "chkShowUnk"), 6);
  EXPECT_EQ(gap("btnRun", "btnExit"), 6);
  EXPECT_EQ(Child<QWidget>("btnRun")->height(), 25);
  EXPECT_EQ(Child<QWidget>("btnExit")->height(), 25);
  const QRect path = Child<QWidget>("edtPath")->geometry();
  EXPECT_GE(Child<QWidget>("btnRun")->geometry().top() - (path.bottom() + 1), 6);
}

// Started from the desktop menu, the window keeps its settings and the database it makes
// in the XDG places, and nothing in the current folder.
TEST_F(MainInfoSettingsTest, TheDesktopMenusWindowKeepsItsFilesInTheXdgPlaces) {
  const TEnvironmentValue config("XDG_CONFIG_HOME", FTemp / "config");
  const TEnvironmentValue data("XDG_DATA_HOME", FTemp / "data");
  FTemp.Write("cache/z2/0/0/1.1.sdb");
  TMainInfoStartOptions options;
  options.XdgPlaces = true;
  UseXdgPlaces(options);
  OpenWindow(options);
  Scan(CacheRoot());
  EXPECT_EQ(Panel(1), "Total: 1 Ok: 0 Err: 0 Bad: 0 Unk: 1");
  CloseWindow();
  EXPECT_NE(ReadFileText(FTemp / "config/quillmap/quillmap.ini").find("CachePath=" + CacheRoot()),
            std::string::npos);
  EXPECT_TRUE(std::filesystem::is_regular_file(FTemp / "data/quillmap/db_verify.db3"));
  EXPECT_FALSE(std::filesystem::exists(FTemp / "quillmap.ini"));
  EXPECT_FALSE(std::filesystem::exists(FTemp / "db_verify.db3"));
}

}  // namespace
