// The window over a real sample cache: the scan's rows, texts, colours and totals, the show
// options, the folder picker, the sort rules, and the settings across starts.
#include "MainInfoFixture.h"

namespace {

// The expected values are keyed by file name and looked up for each row, so the test doesn't
// depend on the order in which the scan lists the files.
TEST_F(MainInfoTest, ScanListsTheSampleWithTextsColoursAndTotals) {
  MakeSample();
  OpenWindow();
  EXPECT_EQ(Panel(0), "");
  EXPECT_EQ(Panel(1), "");
  // The blanks around the path have to be trimmed before the folder is read; otherwise the scan
  // would find none of the seven files.
  Scan("  " + CacheRoot() + "  ");

  struct Expected {
    const char* Status;
    const char* Size;
    bool Verified;
    QRgb Color;
  };
  // Sizes are in units of 1024 bytes with one decimal and two trailing blanks: 1536 bytes give
  // 1.5, 100 bytes give 0.1, and the files of 5 to 30 bytes give 0.0. Colours are written as
  // 0xRRGGBB. Changed has a colour of its own, Busy shares that of Error, and Aborted shares that
  // of None although it carries a time.
  const std::map<std::string, Expected> expected = {
      {"z2/0/0/1.1.sdb", {"OK", "1.5 kB  ", true, 0xECFFF2}},
      {"z2/0/0/1.2.sdb", {"None", "0.1 kB  ", false, 0xF2F2F2}},
      {"z2/0/0/1.3.sdb", {"Error", "2.0 kB  ", true, 0xFFECEC}},
      {"z2/0/0/1.4.sdbv", {"Changed", "0.0 kB  ", true, 0xECF2FF}},
      {"z2/0/0/1.5.tne", {"Aborted", "0.0 kB  ", true, 0xF2F2F2}},
      {"z2/0/0/1.6.TNEV", {"Busy", "0.0 kB  ", true, 0xFFECEC}},
      {"z3/1/1/c.bad", {"None", "0.0 kB  ", false, 0xF2F2F2}},
  };
  const auto rows = RowTexts();
  // Stops here on a wrong number of rows. Together with the name check inside the loop, this makes
  // a missing file and an unexpected one both fail.
  ASSERT_EQ(rows.size(), expected.size());
  const QRegularExpression verifiedPattern("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$");
  for (int row = 0; row < Model()->RowCount(); ++row) {
    const std::string name = Model()->Row(row).FileName;
    SCOPED_TRACE(name);
    // Must be an assertion that ends the test, because the at() below throws for a name the table
    // lacks.
    ASSERT_EQ(expected.count(name), 1u);
    const Expected& e = expected.at(name);
    const std::vector<QString>& texts = rows.at(name);
    // The first column holds the position in the list, counted from 1, and belongs to no
    // particular file.
    EXPECT_EQ(texts[0], QString::number(row + 1));
    EXPECT_EQ(texts[2], e.Status);
    EXPECT_EQ(texts[3], e.Size);
    // The comparison works both ways: a verified file must show a full time down to milliseconds,
    // and an unverified one must show something that is not such a time.
    EXPECT_EQ(verifiedPattern.match(texts[4]).hasMatch(), e.Verified) << texts[4].toStdString();
    const QColor color = Model()->data(Model()->index(row, 1), Qt::BackgroundRole).value<QColor>();
    // QColor::rgb() sets the alpha byte to 0xFF for an opaque colour, so it is masked off before
    // comparing with the six-digit values.
    EXPECT_EQ(color.rgb() & 0xFFFFFF, e.Color);
  }
  // The sum is 3753 bytes, and 3753 / 1024 = 3.66, shown as 3.7.
  EXPECT_EQ(Panel(0), "Size: 3.7 kB");  // 1536 + 100 + 2048 + 14 + 20 + 30 + 5 bytes
  // Ok, Err and Unk add up to the total, 1 + 2 + 4 = 7. Bad overlaps them and must not be added.
  // Err takes in Error and Busy; Unk takes in None, Changed and Aborted.
  EXPECT_EQ(Panel(1), "Total: 7 Ok: 1 Err: 2 Bad: 1 Unk: 4");
  EXPECT_TRUE(Tree()->isEnabled());
}

TEST_F(MainInfoTest, SizesUseTheLocaleDecimalSeparator) {
  MakeSample();
  // A default-constructed QLocale holds the current default, kept here so that it can be put back.
  const QLocale english;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  OpenWindow();
  // The default is restored before the scan, so the commas expected below show that the window
  // keeps the locale it was opened under. It also keeps the German default from leaking into later
  // tests.
  QLocale::setDefault(english);
  Scan(CacheRoot());
  EXPECT_EQ(Panel(0), "Size: 3,7 kB");
  for (int row = 0; row < Model()->RowCount(); ++row) {
    if (Model()->Row(row).FileName == "z2/0/0/1.1.sdb") {
      EXPECT_EQ(Model()->data(Model()->index(row, 3)).toString(), "1,5 kB  ");
    }
  }
}

TEST_F(MainInfoTest, ShowOptionsFilterTheNextScan) {
  MakeSample();
  OpenWindow();
  // The option for unknown files covers None, Changed and Aborted, not just files without a
  // record. Error and Busy stay listed in every case, even with both options off.
  const struct {
    bool ShowOk, ShowUnk;
    std::set<std::string> Names;
  } cases[] = {
      {false,
       true,
       {"z2/0/0/1.2.sdb", "z2/0/0/1.3.sdb", "z2/0/0/1.4.sdbv", "z2/0/0/1.5.tne", "z2/0/0/1.6.TNEV",
        "z3/1/1/c.bad"}},
      {true, false, {"z2/0/0/1.1.sdb", "z2/0/0/1.3.sdb", "z2/0/0/1.6.TNEV"}},
      {false, false, {"z2/0/0/1.3.sdb", "z2/0/0/1.6.TNEV"}},
  };
  // One window serves the three cases, so each scan also has to replace the rows of the one before
  // it.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ShowOk) + std::to_string(c.ShowUnk));
    Child<QCheckBox>("chkShowOk")->setChecked(c.ShowOk);
    Child<QCheckBox>("chkShowUnk")->setChecked(c.ShowUnk);
    Scan(CacheRoot());
    const std::vector<std::string> names = Names();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), c.Names);
    // The filter hides rows but doesn't change the counts: these totals cover every scanned file,
    // listed or not.
    EXPECT_EQ(Panel(1), "Total: 7 Ok: 1 Err: 2 Bad: 1 Unk: 4");
  }
  // Checking an option again lists nothing new until the next scan.
  Child<QCheckBox>("chkShowOk")->setChecked(true);
  // The last case ran with both options off and left 1.3.sdb and 1.6.TNEV. Their 2078 bytes make
  // 2.0 kB, so the size panel sums the listed rows while the other panel counts the whole scan.
  EXPECT_EQ(Model()->RowCount(), 2);
  EXPECT_EQ(Panel(0), "Size: 2.0 kB");  // 2048 + 30 bytes
}

TEST_F(MainInfoTest, EmptyOrMissingFolderGivesZeroTotals) {
  std::filesystem::create_directory(FTemp / "empty");
  OpenWindow();
  // The folder "missing" is never created. It must end like the empty one, with zeros in both
  // panels rather than the blank texts of a window that has not scanned yet.
  for (const char* folder : {"empty", "missing"}) {
    SCOPED_TRACE(folder);
    Scan(FTemp / folder);
    EXPECT_EQ(Model()->RowCount(), 0);
    EXPECT_EQ(Panel(0), "Size: 0.0 kB");
    EXPECT_EQ(Panel(1), "Total: 0 Ok: 0 Err: 0 Bad: 0 Unk: 0");
  }
}

TEST_F(MainInfoTest, EmptyPathAsksForACachePath) {
  OpenWindow();
  // The answer is set up before the scan, because a modal box holds up the call until something
  // closes it. The blanks in the path must count as no path at all.
  TMessageBoxAnswer answer(QMessageBox::Ok);
  Scan("   ");
  EXPECT_EQ(answer.Text(), "Set cache path first!");
  EXPECT_EQ(Model()->RowCount(), 0);
  EXPECT_TRUE(Tree()->isEnabled());
}

TEST_F(MainInfoTest, FolderPickerStartsAtThePathAndPutsTheChoiceInTheBox) {
  std::filesystem::create_directories(FTemp / "maps/sat");
  OpenWindow();
  Child<QLineEdit>("edtPath")->setText(QString::fromStdString(FTemp / "maps"));
  QString title, start;
  // The title and start folder are read while the dialog is open and checked after the click has
  // returned, when the dialog has been answered.
  TModalAnswer<QFileDialog> answer([&](QFileDialog* ADialog) {
    title = ADialog->windowTitle();
    start = ADialog->directory().absolutePath();
    ADialog->selectFile(QString::fromStdString(FTemp / "maps/sat"));
    // QFileDialog declares accept() protected, while it is public in QDialog. The call through the
    // base class still reaches the override, as the method is virtual.
    static_cast<QDialog*>(ADialog)->accept();
  });
  Child<QPushButton>("btnSelectCachePath")->click();
  EXPECT_EQ(title, "Select Directory");
  EXPECT_EQ(start, QString::fromStdString(FTemp / "maps"));
  // The chosen folder is put in the box with a slash added at its end.
  EXPECT_EQ(Child<QLineEdit>("edtPath")->text(), QString::fromStdString(FTemp / "maps/sat/"));
}

TEST_F(MainInfoTest, UnavailableDatabaseIsAbortedOrIgnored) {
  MakeSample();
  std::filesystem::remove(FTemp / "db_verify.db3");
  // A folder under the database's name makes opening fail whatever rights the test runs with,
  // which taking away permissions would not do for root.
  std::filesystem::create_directory(FTemp / "db_verify.db3");  // cannot be opened
  OpenWindow();
  {
    TMessageBoxAnswer answer(QMessageBox::Abort);
    Scan(CacheRoot());
    EXPECT_EQ(answer.Text(),
              "Verify cache is unavailable!\nPress <Ignore>, to continue in any case.");
    EXPECT_EQ(Model()->RowCount(), 0);
  }
  {
    // The same window scans again and must ask again, since an earlier answer is not remembered.
    // With Ignore the files are listed without any verify results: the seven count as Unk, and the
    // one Bad file is still counted.
    TMessageBoxAnswer answer(QMessageBox::Ignore);
    Scan(CacheRoot());
    EXPECT_FALSE(answer.Text().isEmpty());
    const auto rows = RowTexts();
    EXPECT_EQ(rows.size(), 7u);
    for (const auto& [name, texts] : rows) EXPECT_EQ(texts[2], "None") << name;
    EXPECT_EQ(Panel(1), "Total: 7 Ok: 0 Err: 0 Bad: 1 Unk: 7");
  }
}

TEST_F(MainInfoTest, TheUnavailableDatabaseBoxNamesTheFileAndTheReasonInItsDetails) {
  MakeSample();
  std::filesystem::remove(FTemp / "db_verify.db3");
  std::filesystem::create_directory(FTemp / "db_verify.db3");  // cannot be opened
  OpenWindow();
  QString text, details;
  // The box is answered through the general helper because the details have to be read from the
  // box itself before Abort closes it.
  TModalAnswer<QMessageBox> answer([&](QMessageBox* ABox) {
    text = ABox->text();
    details = ABox->detailedText();
    ABox->button(QMessageBox::Abort)->click();
  });
  Scan(CacheRoot());
  EXPECT_EQ(text, "Verify cache is unavailable!\nPress <Ignore>, to continue in any case.");
  EXPECT_TRUE(details.startsWith(
      QString::fromStdString("Database: " + (FTemp / "db_verify.db3") + "\nReason: ")))
      << details.toStdString();
  // "Reason: " is 8 characters long, so this requires at least one character of an actual reason
  // after it.
  EXPECT_GT(details.size(), details.indexOf("Reason: ") + 8) << details.toStdString();
}

TEST_F(MainInfoTest, HeaderClicksFollowTheSortRules) {
  MakeSample();
  OpenWindow();
  Scan(CacheRoot());
  const auto sizesInOrder = [&] {
    std::vector<int64_t> sizes;
    for (int row = 0; row < Model()->RowCount(); ++row) sizes.push_back(Model()->Row(row).FileSize);
    return sizes;
  };
  // Each step starts from the state the previous one left. A second click on the same column flips
  // the direction, a click on another column keeps it, and column 0 turns sorting off, shown as
  // -1. So column 1 starts out descending because column 3 was last descending.
  const struct {
    int Clicked;
    int Column;
    Qt::SortOrder Order;
  } steps[] = {
      {3, 3, Qt::AscendingOrder},   {3, 3, Qt::DescendingOrder}, {1, 1, Qt::DescendingOrder},
      {0, -1, Qt::DescendingOrder}, {2, 2, Qt::DescendingOrder}, {2, 2, Qt::AscendingOrder},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Clicked);
    ClickHeader(step.Clicked);
    EXPECT_EQ(Model()->SortState().Column, step.Column);
    EXPECT_EQ(Model()->SortState().Order, step.Order);
    EXPECT_EQ(Header()->sortIndicatorSection(), step.Column);
    if (step.Column >= 0) {
      EXPECT_EQ(Header()->sortIndicatorOrder(), step.Order);
    }
    if (step.Column == 3) {
      std::vector<int64_t> sizes = sizesInOrder();
      // Descending order is checked by reading the sizes backwards as ascending, which lets equal
      // sizes stand next to each other.
      EXPECT_TRUE(step.Order == Qt::AscendingOrder ? std::is_sorted(sizes.begin(), sizes.end())
                                                   : std::is_sorted(sizes.rbegin(), sizes.rend()));
    }
    // The numbers in the first column follow the position on screen, so they must run from 1 again
    // after every sort.
    for (int row = 0; row < Model()->RowCount(); ++row) {
      EXPECT_EQ(Model()->data(Model()->index(row, 0)).toString(), QString::number(row + 1));
    }
  }
  // Sorting off keeps the order the rows had.
  ClickHeader(3);
  ClickHeader(0);
  const std::vector<int64_t> before = sizesInOrder();
  ClickHeader(0);
  EXPECT_EQ(sizesInOrder(), before);
}

// The scan's rows and totals come in while it runs, and the window answers meanwhile: Stop
// ends it early, and the list and the totals are those of the files it got to.
TEST_F(MainInfoTest, RowsComeInWhileAScanRunsAndStopEndsIt) {
  MakeSample();
  TMainInfoStartOptions options;
  options.CachePath = CacheRoot();
  // The pause stretches the scan so that Stop can be pressed while files are still left.
  options.TestControl.ScanPause = std::chrono::milliseconds(100);
  OpenWindow(options);
  // The button is clicked directly, as the checks that follow need the scan to be still running.
  Child<QPushButton>("btnRun")->click();
  EXPECT_TRUE(Child<QPushButton>("btnStop")->isVisible());
  EXPECT_FALSE(Child<QPushButton>("btnRun")->isEnabled());
  EXPECT_FALSE(Tree()->isEnabled());
  ASSERT_TRUE(WaitUntil([&] { return Model()->RowCount() >= 2; }, std::chrono::seconds(20)));
  EXPECT_TRUE(Progress().startsWith("Scan: ")) << Progress().toStdString();
  Child<QPushButton>("btnStop")->click();
  ASSERT_TRUE(WaitFor("Scan stopped: ", std::chrono::seconds(20))) << Progress().toStdString();
  // Counted after the scan has reported its stop, because rows may still arrive between the click
  // on Stop and that report.
  const int rows = Model()->RowCount();
  EXPECT_LT(rows, 7);
  // Every file the scan got to is listed, so the totals count the rows.
  EXPECT_TRUE(Panel(1).startsWith(QStringLiteral("Total: %1 ").arg(rows)))
      << Panel(1).toStdString();
  EXPECT_EQ(Progress(), QStringLiteral("Scan stopped: %1 files").arg(rows));
  EXPECT_TRUE(Tree()->isEnabled());
  EXPECT_TRUE(Child<QPushButton>("btnRun")->isEnabled());
  // A stopped scan must leave nothing behind: the next one starts over and lists the seven files
  // once each.
  ClickScan();
  EXPECT_EQ(Model()->RowCount(), 7);
  EXPECT_EQ(Progress(), "Scan done: 7 files");
}

TEST_F(MainInfoTest, ClosingStoresTheSettingsAndTheNextStartRestoresThem) {
  OpenWindow();
  CloseWindow();
  const std::string first = ReadFileText(FTemp / "quillmap.ini");
  // The colours are stored with blue first and red last, so the row colour 0xECFFF2 for OK appears
  // as $00F2FFEC. The line break after CachePath= makes sure that the value is empty.
  for (const char* line : {"[MainInfo]",
                           "Width=715",
                           "Height=480",
                           "ColorForOK=$00F2FFEC",
                           "ColorForErr=$00ECECFF",
                           "ColorForChanged=$00FFF2EC",
                           "ColorForUnk=$00F2F2F2",
                           "ColSize_0=50",
                           "ColPosition_0=0",
                           "ColSize_1=300",
                           "ColPosition_1=1",
                           "ColSize_2=80",
                           "ColPosition_2=2",
                           "ColSize_3=80",
                           "ColPosition_3=3",
                           "ColSize_4=150",
                           "ColPosition_4=4",
                           "CachePath=\r\n",
                           "ShowWithOkStatus=1",
                           "ShowWithUnkStatus=1",
                           "SortColumn=-1",
                           "SortDirection=0"}) {
    EXPECT_NE(first.find(line), std::string::npos) << line;
  }

  OpenWindow();
  EXPECT_TRUE(FWindow->windowTitle().startsWith("quillview v"))
      << FWindow->windowTitle().toStdString();
  Header()->resizeSection(1, 222);
  // moveSection() takes positions on screen, not column numbers, so column 4 is first translated
  // into its position. The order becomes 0, 4, 1, 2, 3, which is why column 1 is stored at
  // position 2.
  Header()->moveSection(Header()->visualIndex(4), 1);
  // Two clicks are needed: the first sorts ascending, the second descending, which is stored as
  // SortDirection=1.
  ClickHeader(3);
  ClickHeader(3);
  Child<QCheckBox>("chkShowOk")->setChecked(false);
  Child<QLineEdit>("edtPath")->setText("  /data/cache/  ");
  FWindow->setGeometry(40, 50, 700, 500);
  const QRect bounds = FWindow->frameGeometry();  // what is stored: the window with its frame
  CloseWindow();
  const std::string second = ReadFileText(FTemp / "quillmap.ini");
  for (const std::string& line : std::vector<std::string>{
           "ColSize_1=222", "ColPosition_4=1", "ColPosition_1=2", "SortColumn=3", "SortDirection=1",
           "ShowWithOkStatus=0", "CachePath=/data/cache/\r\n",
           "Width=" + std::to_string(bounds.width()),
           "Height=" + std::to_string(bounds.height())}) {
    EXPECT_NE(second.find(line), std::string::npos) << line;
  }

  OpenWindow();
  EXPECT_EQ(Header()->sectionSize(1), 222);
  EXPECT_EQ(Header()->visualIndex(4), 1);
  EXPECT_EQ(Header()->visualIndex(1), 2);
  EXPECT_EQ(Model()->SortState(), (TFileListSortState{3, Qt::DescendingOrder}));
  EXPECT_EQ(Header()->sortIndicatorSection(), 3);
  EXPECT_FALSE(Child<QCheckBox>("chkShowOk")->isChecked());
  EXPECT_TRUE(Child<QCheckBox>("chkShowUnk")->isChecked());
  EXPECT_EQ(Child<QLineEdit>("edtPath")->text(), "/data/cache/");
  EXPECT_EQ(FWindow->frameGeometry(), bounds);
}

TEST_F(MainInfoTest, StartOptionsPickTheCacheAndTheDatabase) {
  MakeSampleCache(CacheRoot(), "other.db3", SampleFiles());
  TMainInfoStartOptions options;
  options.CachePath = CacheRoot();
  options.DbFileName = "other.db3";
  OpenWindow(options);
  ClickScan();
  EXPECT_EQ(Panel(1), "Total: 7 Ok: 1 Err: 2 Bad: 1 Unk: 4");
  // With another database named, the default one must not be created on the side.
  EXPECT_FALSE(std::filesystem::exists(FTemp / "db_verify.db3"));
}

TEST_F(MainInfoTest, ScanIgnoresASecondScanAndStopsForExit) {
  MakeSample();
  OpenWindow();
  Child<QLineEdit>("edtPath")->setText(QString::fromStdString(CacheRoot()));
  // Served while the scan runs.
  QTimer::singleShot(0, Child<QPushButton>("btnRun"), &QPushButton::click);
  ClickScan();
  EXPECT_EQ(Panel(1), "Total: 7 Ok: 1 Err: 2 Bad: 1 Unk: 4");
  EXPECT_EQ(Model()->RowCount(), 7);

  QTimer::singleShot(0, Child<QPushButton>("btnExit"), &QPushButton::click);
  ClickScan();
  EXPECT_FALSE(FWindow->isVisible());
  // The list held seven rows from the first scan, so fewer now shows that the second scan had
  // cleared it and that Exit ended that scan early.
  EXPECT_LT(Model()->RowCount(), 7);
}

}  // namespace
