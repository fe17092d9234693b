// The window's actions on a real cache of real tile databases (made with db5.3_load):
// Verify all and Verify selected record outcomes and change rows and totals as they
// arrive, Stop and Exit end a verification cleanly, Repair selected asks first and keeps
// the originals as ".bad", Check tile content, Copy path and Open containing folder; and
// the message after a scan whose lookups failed, and what a verification's walk could not
// take.
#include <QClipboard>
#include <QDesktopServices>
#include <QMenu>
#include <QUrl>

#include <chrono>

#include "MainInfoFixture.h"
#include "RepairTestSupport.h"
#include "TileDatabase.h"
#include "u_Tools.h"

namespace {

using namespace std::chrono_literals;

// Takes the URLs that the window asks the desktop to open.
class TUrlCatcher : public QObject {
  Q_OBJECT

 public:
  TUrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
  ~TUrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  QList<QUrl> Urls;

 public slots:
  void Open(const QUrl& AUrl) { Urls << AUrl; }
};

const std::vector<std::string> kSound = {"z3/0/0/1.1.sdb", "z3/0/0/1.2.sdb", "z3/0/0/2.1.sdb",
                                         "z4/0/1/3.3.sdb"};
const std::vector<std::string> kDamaged = {"z3/0/0/1.3.sdb", "z4/0/1/3.4.sdb"};

class MainInfoActionsTest : public MainInfoTest {
 protected:
  // Makes the cache: sound and damaged tile databases and a ".bad" file, no records.
  void MakeRealCache() {
    for (const std::string& name : kSound) ASSERT_TRUE(MakeTileFile(CacheRoot() + name)) << name;
    for (const std::string& name : kDamaged) {
      ASSERT_TRUE(MakeTileFile(CacheRoot() + name, {"--records", "400"})) << name;
      ASSERT_TRUE(DamageMiddlePage(CacheRoot() + name)) << name;
    }
    FTemp.Write("cache/z3/0/0/9.9.sdb.bad", "old");
  }
  void OpenAndScan(TMainInfoStartOptions AOptions = {}) {
    AOptions.CachePath = CacheRoot();
    OpenWindow(AOptions);
    ClickScan();
  }
  QAction* Action(const char* AName) const { return Child<QAction>(AName); }
  std::map<std::string, QString> Statuses() const {
    std::map<std::string, QString> statuses;
    for (const auto& [name, texts] : RowTexts()) statuses[name] = texts[2];
    return statuses;
  }
  void Select(const std::vector<std::string>& ANames) {
    Tree()->clearSelection();
    for (const std::string& name : ANames) {
      const int row = Model()->FindRow(name);
      ASSERT_GE(row, 0) << name;
      Tree()->selectionModel()->select(Model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
  }
  std::map<std::string, QString> Expected(const QString& ASound, const QString& ADamaged) const {
    std::map<std::string, QString> expected{{"z3/0/0/9.9.sdb.bad", "None"}};
    for (const std::string& name : kSound) expected[name] = ASound;
    for (const std::string& name : kDamaged) expected[name] = ADamaged;
    return expected;
  }
};

TEST_F(MainInfoActionsTest, VerifyAllRecordsEveryFileAndTheRowsAndTotalsFollow) {
  MakeRealCache();
  OpenAndScan();
  EXPECT_EQ(Statuses(), Expected("None", "None"));
  EXPECT_EQ(Panel(1), "Total: 7 Ok: 0 Err: 0 Bad: 1 Unk: 7");
  Action("actVerifyAll")->trigger();
  ASSERT_TRUE(WaitFor("Verification done")) << Progress().toStdString();
  EXPECT_EQ(Progress(), "Verification done: 6 of 6 files");
  EXPECT_EQ(Statuses(), Expected("OK", "Error"));
  for (const auto& [name, texts] : RowTexts()) {
    EXPECT_EQ(texts[4].isEmpty(), name == "z3/0/0/9.9.sdb.bad") << name;
  }
  const int sound = Model()->FindRow(kSound[0]);
  EXPECT_EQ(Model()->data(Model()->index(sound, 1), Qt::BackgroundRole).value<QColor>(),
            QColor(236, 255, 242));
  EXPECT_EQ(Panel(1), "Total: 7 Ok: 4 Err: 2 Bad: 1 Unk: 1");
  EXPECT_FALSE(Child<QPushButton>("btnStop")->isVisible());
  // What the window shows is what was recorded: a new scan shows the same.
  const std::string totals = Panel(1).toStdString();
  ClickScan();
  EXPECT_EQ(Statuses(), Expected("OK", "Error"));
  EXPECT_EQ(Panel(1).toStdString(), totals);
  // Settled files are not verified again.
  Action("actVerifyAll")->trigger();
  ASSERT_TRUE(WaitFor("Verification done"));
  EXPECT_EQ(Progress(), "Verification done: 0 of 0 files");
}

// The Status cell's tooltip says what a recorded result means, after the verification and
// after the next scan, which reads it back from the database.
TEST_F(MainInfoActionsTest, TheStatusCellOfAVerifiedFileSaysWhatItsResultMeans) {
  MakeRealCache();
  OpenAndScan();
  const auto toolTip = [&](const std::string& AName) {
    return Model()->data(Model()->index(Model()->FindRow(AName), flcStatus), Qt::ToolTipRole);
  };
  EXPECT_FALSE(toolTip(kDamaged[0]).isValid());
  Action("actVerifyAll")->trigger();
  ASSERT_TRUE(WaitFor("Verification done")) << Progress().toStdString();
  for (int scan = 0; scan < 2; ++scan) {
    SCOPED_TRACE(scan);
    EXPECT_EQ(toolTip(kDamaged[0]).toString(),
              "libdb: DB_VERIFY_BAD (-30970): Database verification failed");
    EXPECT_FALSE(toolTip(kSound[0]).isValid());
    EXPECT_FALSE(
        Model()
            ->data(Model()->index(Model()->FindRow(kDamaged[0]), flcFileName), Qt::ToolTipRole)
            .isValid());
    ClickScanAndWait(*FWindow);
  }
}

// Files the show options kept out of the list get rows once their new state is listed.
TEST_F(MainInfoActionsTest, VerifiedFilesWithoutARowAreAddedWhenTheirStateIsListed) {
  MakeRealCache();
  TMainInfoStartOptions options;
  options.CachePath = CacheRoot();
  OpenWindow(options);
  Child<QCheckBox>("chkShowUnk")->setChecked(false);
  ClickScan();
  EXPECT_EQ(Model()->RowCount(), 0);
  Action("actVerifyAll")->trigger();
  ASSERT_TRUE(WaitFor("Verification done"));
  std::map<std::string, QString> expected = Expected("OK", "Error");
  expected.erase("z3/0/0/9.9.sdb.bad");
  EXPECT_EQ(Statuses(), expected);
  EXPECT_EQ(Panel(1), "Total: 7 Ok: 4 Err: 2 Bad: 1 Unk: 1");
  int64_t size = 0;
  for (const std::string& name : Names()) size += std::filesystem::file_size(CacheRoot() + name);
  EXPECT_EQ(Panel(0).toStdString(), "Size: " + SizeToText(size, '.'));
}

// Rows change one by one while the list stays usable; Stop ends the run early and the
// rest keep their state.
TEST_F(MainInfoActionsTest, RowsChangeWhileVerificationRunsAndStopEndsIt) {
  MakeRealCache();
  TMainInfoStartOptions options;
  options.TestControl.VerifyPause = 300ms;
  options.ActionThreads = 1;
  OpenAndScan(options);
  Select(kSound);
  Action("actVerifySelected")->trigger();
  EXPECT_TRUE(Child<QPushButton>("btnStop")->isVisible());
  for (const char* name : {"actVerifySelected", "actVerifyAll", "actRepairSelected"}) {
    EXPECT_FALSE(Action(name)->isEnabled()) << name;
  }
  EXPECT_FALSE(Child<QPushButton>("btnRun")->isEnabled());
  ASSERT_TRUE(WaitFor("Verification: 1 of 4 files", 20s)) << Progress().toStdString();
  ClickHeader(2);  // sorting by status while outcomes arrive
  ASSERT_TRUE(WaitFor("Verification: 2 of 4 files", 20s)) << Progress().toStdString();
  int ok = 0;
  for (const std::string& name : kSound) ok += Statuses()[name] == "OK";
  EXPECT_EQ(ok, 2);
  EXPECT_EQ(Panel(1), "Total: 7 Ok: 2 Err: 0 Bad: 1 Unk: 5");
  Child<QPushButton>("btnStop")->click();
  ASSERT_TRUE(WaitFor("Verification stopped", 20s)) << Progress().toStdString();
  ok = 0;
  for (const std::string& name : kSound) ok += Statuses()[name] == "OK";
  EXPECT_GE(ok, 2);
  EXPECT_LT(ok, 4);
  EXPECT_TRUE(Child<QPushButton>("btnRun")->isEnabled());
  EXPECT_TRUE(Action("actVerifyAll")->isEnabled());
}

TEST_F(MainInfoActionsTest, ExitDuringAVerificationStopsItAndCloses) {
  MakeRealCache();
  TMainInfoStartOptions options;
  options.TestControl.VerifyPause = 300ms;
  options.ActionThreads = 1;
  OpenAndScan(options);
  Action("actVerifyAll")->trigger();
  ASSERT_TRUE(WaitFor("Verification: 1 of 6 files", 20s)) << Progress().toStdString();
  Child<QPushButton>("btnExit")->click();
  EXPECT_TRUE(FWindow->isVisible());  // closes once the verification has stopped
  for (int i = 0; i < 2000 && FWindow->isVisible(); ++i) QTest::qWait(10);
  EXPECT_FALSE(FWindow->isVisible());
  EXPECT_TRUE(Progress().startsWith("Verification stopped")) << Progress().toStdString();
  CloseWindow();
  EXPECT_TRUE(std::filesystem::exists(FTemp / "quillmap.ini"));
  // The outcomes that came in were recorded; the rest were not touched.
  OpenAndScan();
  const auto statuses = Statuses();
  const auto none = std::count_if(statuses.begin(), statuses.end(),
                                  [](const auto& AItem) { return AItem.second == "None"; });
  EXPECT_GE(none, 2);  // the ".bad" file and at least one file not reached
  EXPECT_LE(none, 6);
}

TEST_F(MainInfoActionsTest, RepairSelectedAsksThenRepairsAndKeepsTheOriginalsAsBad) {
  MakeRealCache();
  OpenAndScan();
  Action("actVerifyAll")->trigger();
  ASSERT_TRUE(WaitFor("Verification done"));
  const std::string damaged = CacheRoot() + kDamaged[0];
  const std::string original = ReadFileText(damaged);
  Select({kDamaged[0], kSound[0]});
  {
    TMessageBoxAnswer answer(QMessageBox::Cancel);
    Action("actRepairSelected")->trigger();
    EXPECT_TRUE(answer.Text().contains("Repair 1 file recorded as Error?"))
        << answer.Text().toStdString();
    EXPECT_TRUE(
        answer.Text().contains("kept beside it with \".bad\" added to its name (1.3.sdb.bad)"))
        << answer.Text().toStdString();
  }
  EXPECT_FALSE(std::filesystem::exists(damaged + ".bad"));
  Select(kDamaged);
  {
    TMessageBoxAnswer answer(QMessageBox::Yes);
    Action("actRepairSelected")->trigger();
  }
  ASSERT_TRUE(WaitFor("Repair done")) << Progress().toStdString();
  EXPECT_EQ(Progress(), "Repair done: 2 of 2 files");
  std::map<std::string, QString> expected = Expected("OK", "OK");
  for (const std::string& name : kDamaged) expected[name + ".bad"] = "None";
  EXPECT_EQ(Statuses(), expected);
  EXPECT_EQ(ReadFileText(damaged + ".bad"), original);
  EXPECT_EQ(Panel(1), "Total: 9 Ok: 6 Err: 0 Bad: 3 Unk: 3");
  // The list and the totals are what a new scan shows.
  const std::string totals = Panel(1).toStdString();
  ClickScan();
  EXPECT_EQ(Statuses(), expected);
  EXPECT_EQ(Panel(1).toStdString(), totals);
  const TProcessResult verify = RunProcess({"db5.3_verify", "-q", damaged});
  EXPECT_EQ(verify.ExitCode, 0) << verify.Err;
}

// The generated tiles' bodies are random bytes, no images: with Check tile content a
// verification finds them and a repair drops them, keeping the meta record alone.
TEST_F(MainInfoActionsTest, CheckTileContentFindsTheBrokenTilesAndRepairDropsThem) {
  MakeRealCache();
  OpenAndScan();
  Action("actVerifyAll")->trigger();
  ASSERT_TRUE(WaitFor("Verification done"));
  EXPECT_EQ(Statuses(), Expected("OK", "Error"));
  Action("actCheckContent")->trigger();
  ASSERT_TRUE(Action("actCheckContent")->isChecked());
  Select({kSound[0]});
  Action("actVerifySelected")->trigger();
  ASSERT_TRUE(WaitFor("Verification done"));
  EXPECT_EQ(Statuses()[kSound[0]], "Error");
  {
    TMessageBoxAnswer answer(QMessageBox::Yes);
    Action("actRepairSelected")->trigger();
  }
  ASSERT_TRUE(WaitFor("Repair done")) << Progress().toStdString();
  EXPECT_EQ(Statuses()[kSound[0]], "OK");
  EXPECT_EQ(Statuses()[kSound[0] + ".bad"], "None");
  EXPECT_EQ(DumpedRecords(CacheRoot() + kSound[0]).size(), 1u);
}

// Records with broken checksums pass DB->verify: only Check records (deep) finds them, as
// quillverify --deep does; their repair tells what it kept and dropped and saves the report.
TEST_F(MainInfoActionsTest, CheckRecordsFindsBadRecordsAndRepairTellsAndSavesWhatItDropped) {
  const std::string name = "z4/0/1/2.2.sdb";
  ASSERT_TRUE(MakeTileFile(CacheRoot() + name, {"--records", "20", "--bad-checksums", "3,5"}));
  OpenAndScan();
  Action("actVerifyAll")->trigger();
  ASSERT_TRUE(WaitFor("Verification done"));
  EXPECT_EQ(Statuses()[name], "OK");
  Action("actCheckRecords")->trigger();
  Action("actVerifyAll")->trigger();
  ASSERT_TRUE(WaitFor("Verification done"));
  EXPECT_EQ(Statuses()[name], "Error");
  Select({name});
  {
    TMessageBoxAnswer answer(QMessageBox::Yes);
    Action("actRepairSelected")->trigger();
  }
  ASSERT_TRUE(WaitFor("Repair done")) << Progress().toStdString();
  QMessageBox* box = nullptr;
  ASSERT_TRUE(
      WaitUntil([&] { return (box = FWindow->findChild<QMessageBox*>("boxRepairEnd")); }, 10s));
  EXPECT_EQ(box->text(), "Repaired: 1 file. Records kept: 18 Dropped: 2");
  TModalAnswer<QFileDialog> save([&](QFileDialog* ADialog) {
    ADialog->selectFile(QString::fromStdString(FTemp / "report.csv"));
    static_cast<QDialog*>(ADialog)->accept();
  });
  box->findChild<QPushButton*>("btnSaveReport")->click();
  const std::string report = ReadFileText(FTemp / "report.csv");
  EXPECT_EQ(report.rfind("File,Key,Reason\n" + name + ",", 0), 0u) << report;
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 3) << report;
}

TEST_F(MainInfoActionsTest, WhatAnActionCouldNotDoIsToldAtItsEnd) {
  MakeRealCache();
  OpenAndScan();
  std::filesystem::remove(FTemp / "db_verify.db3");
  std::filesystem::create_directory(FTemp / "db_verify.db3");  // cannot be opened
  TMessageBoxAnswer answer(QMessageBox::Ok);
  Action("actVerifyAll")->trigger();
  ASSERT_TRUE(WaitFor("Verification done"));
  for (int i = 0; i < 100 && answer.Text().isEmpty(); ++i) QTest::qWait(10);
  EXPECT_TRUE(answer.Text().startsWith(
      "Verification could not do all it was asked (1 problem).\nThe first: the verification "
      "database "
      "db_verify.db3 is unavailable"))
      << answer.Text().toStdString();
  EXPECT_EQ(Statuses(), Expected("None", "None"));
}

TEST_F(MainInfoActionsTest, WhatTheWalkCouldNotTakeIsToldWithoutAProgramsName) {
  ASSERT_TRUE(MakeTileFile(CacheRoot() + kSound[0]));
  const std::string loose = FTemp.Write("cache/loose.sdb");
  OpenAndScan();
  TMessageBoxAnswer answer(QMessageBox::Ok);
  Action("actVerifyAll")->trigger();
  ASSERT_TRUE(WaitFor("Verification done"));
  for (int i = 0; i < 100 && answer.Text().isEmpty(); ++i) QTest::qWait(10);
  EXPECT_EQ(answer.Text().toStdString(),
            "Verification could not do all it was asked (1 problem).\nThe first: not in the "
            "cache layout, not recorded: " +
                loose);
}

TEST_F(MainInfoActionsTest, RepairOfFilesNotRecordedAsErrorTellsWhy) {
  MakeRealCache();
  OpenAndScan();
  Select({kSound[0]});
  TMessageBoxAnswer answer(QMessageBox::Ok);
  Action("actRepairSelected")->trigger();
  EXPECT_TRUE(answer.Text().contains("Verify them first")) << answer.Text().toStdString();
}

TEST_F(MainInfoActionsTest, CopyPathAndOpenContainingFolderUseTheSelectedRows) {
  MakeRealCache();
  OpenAndScan();
  EXPECT_FALSE(Action("actCopyPath")->isEnabled());
  Select({kSound[1], kDamaged[1]});
  Action("actCopyPath")->trigger();
  const QStringList copied = QGuiApplication::clipboard()->text().split('\n');
  EXPECT_EQ(QSet<QString>(copied.begin(), copied.end()),
            QSet<QString>({QString::fromStdString(CacheRoot() + kSound[1]),
                           QString::fromStdString(CacheRoot() + kDamaged[1])}));
  TUrlCatcher catcher;
  Select({kDamaged[1]});
  Action("actOpenFolder")->trigger();
  ASSERT_EQ(catcher.Urls.size(), 1);
  EXPECT_EQ(catcher.Urls[0], QUrl::fromLocalFile(QString::fromStdString(CacheRoot() + "z4/0/1")));
}

TEST_F(MainInfoActionsTest, TheListsContextMenuAndTheMenuBarHoldTheActions) {
  MakeRealCache();
  OpenAndScan();
  auto* menu = Child<QMenu>("mnuActions");
  QStringList texts;
  for (const QAction* action : menu->actions()) {
    if (!action->isSeparator()) texts << action->text();
  }
  EXPECT_EQ(texts,
            QStringList({"Verify selected", "Verify all", "Repair selected", "Check records (deep)",
                         "Check tile content", "Copy path", "Open containing folder"}));
  emit Tree()->customContextMenuRequested(QPoint(10, 10));
  QCoreApplication::processEvents();
  EXPECT_TRUE(menu->isVisible());
  menu->close();
}

// A damaged database: every file is listed without a record, and the user is told why.
TEST_F(MainInfoActionsTest, AScanWhoseLookupsFailSaysHowManyAndWhy) {
  MakeSample();
  const TProcessResult drop =
      RunProcess({"sqlite3", "db_verify.db3", "ALTER TABLE FileInfo DROP COLUMN VerifyTime;"});
  ASSERT_EQ(drop.ExitCode, 0) << drop.Err;
  OpenWindow();
  TMessageBoxAnswer answer(QMessageBox::Ok);
  Scan(CacheRoot());
  EXPECT_EQ(answer.Text(),
            "6 lookups in the verification database failed, so those files are shown without a "
            "record.\nThe first error: no such column: VerifyTime ( error code: 1)");
  EXPECT_EQ(Panel(1), "Total: 7 Ok: 0 Err: 0 Bad: 1 Unk: 7");
}

}  // namespace

#include "MainInfoActionsTest.moc"
