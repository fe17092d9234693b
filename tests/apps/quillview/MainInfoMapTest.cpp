// The map beside the list in the window, over the sample cache and over real tile
// databases: the view chosen at start and stored, the scan at start, the zoom box and the
// legend, a click on a cell and the list's selection both ways, the tooltip, wheel, drag and
// Fit, the show options, sorting, and the cells following Verify all.
#include <QComboBox>
#include <QHelpEvent>
#include <QSplitter>
#include <QTextDocument>
#include <QToolTip>

#include <chrono>

#include "MainInfoFixture.h"
#include "TileDatabase.h"
#include "WindowScan.h"
#include "u_MapCanvas.h"
#include "u_MapView.h"

namespace {

using namespace std::chrono_literals;

// Fixture for the map tests: the window opens on a scanned cache, and the list is compared with
// the cells drawn for it. List and map share one numbering, in which cell i of the map model
// belongs to row i of the list model, so CellOf and RowAtPoint can be checked against FindRow even
// after sorting or filtering.
class MainInfoMapTest : public MainInfoTest {
 protected:
  // Sets the cache path, the scan at start and the view over whatever the caller passed; other
  // options, such as MapZoom, pass through. The sample must be made before this call, since the
  // scan runs inside it and has ended when it returns.
  void OpenOnTheMap(TMainInfoStartOptions AOptions = {}) {
    AOptions.CachePath = CacheRoot();
    AOptions.ScanAtStart = true;
    AOptions.View = vkMap;
    OpenWindow(AOptions);
    // The scan at start begins once events are served, and runs on its own thread.
    QCoreApplication::processEvents();
    WaitForScan(*FWindow);
  }
  TMapView* Map() const { return Child<TMapView>("FMapView"); }
  TMapCanvas* Canvas() const { return Child<TMapCanvas>("FMapCanvas"); }
  QSplitter* Panes() const { return Child<QSplitter>("pnlViews"); }
  QComboBox* ZoomBox() const { return Child<QComboBox>("cmbZoom"); }
  // Returns the legend as plain text.
  QString Legend() const {
    // The label holds rich text; loading it into a document drops the markup, so the tests compare
    // only words and counts.
    QTextDocument legend;
    legend.setHtml(Child<QLabel>("lblLegend")->text());
    return legend.toPlainText();
  }
  // Returns the canvas pixel in the middle of block X, Y.
  QPoint BlockCentre(int AX, int AY) const {
    // Block X, Y covers X to X + 1 and Y to Y + 1 in map coordinates, so adding 0.5 aims at its
    // middle, away from edges where rounding to a pixel could hit a neighbour.
    return Canvas()->Viewport().ToCanvas({AX + 0.5, AY + 0.5}).toPoint();
  }
  // Looks the row up on each call, so it stays right after a sort. The name must be listed: a row
  // of -1 would become a huge index.
  const TMapCell& CellOf(const std::string& AName) const {
    return Map()->Model().Cells()[static_cast<size_t>(Model()->FindRow(AName))];
  }
  std::vector<std::string> SelectedNames() const {
    std::vector<std::string> names;
    for (const QModelIndex& row : Tree()->selectionModel()->selectedRows()) {
      names.push_back(Model()->Row(row.row()).FileName);
    }
    return names;
  }
  std::string Saved() const { return ReadFileText(FTemp / "quillmap.ini"); }
};

TEST_F(MainInfoMapTest, TheViewChosenAtStartIsShownAndStoredAndTheMenuChangesIt) {
  MakeSample();
  TMainInfoStartOptions options;
  options.MapZoom = 3;
  OpenOnTheMap(options);
  EXPECT_EQ(Panes()->sizes()[0], 360);
  EXPECT_GT(Panes()->sizes()[1], 0);
  EXPECT_TRUE(Child<QAction>("actView_map")->isChecked());
  // Zoom 3 was asked for, but the scan lists nothing there, so the map falls back to z2. The level
  // shown is what closing stores, hence MapZoom=2 below.
  EXPECT_EQ(Map()->Zoom(), 2) << "no tile file in z3: the level with the most files";
  CloseWindow();
  for (const char* line : {"\r\nView=1\r\n", "\r\nMapZoom=2\r\n", "\r\nSplitterPos=360\r\n"}) {
    EXPECT_NE(Saved().find(line), std::string::npos) << line;
  }

  // New settings, opened without a scan: zoom 7 has no level to be checked against and survives
  // both the opening and the closing.
  FTemp.Write("quillmap.ini", "[MainInfo]\nView=1\nMapZoom=7\nSplitterPos=250\n");
  OpenWindow();
  EXPECT_EQ(Panes()->sizes()[0], 250);
  EXPECT_EQ(Map()->Zoom(), 7) << "chosen, and kept while no level is listed";
  Child<QAction>("actView_list")->trigger();
  EXPECT_EQ(Panes()->sizes()[1], 0);
  CloseWindow();
  // The map pane is shut by now, yet the stored position is still 250, the last one with the map
  // open. That lets the next window, which starts on the list, reopen the map at the same place.
  EXPECT_NE(Saved().find("\r\nView=0\r\nMapZoom=7\r\nSplitterPos=250\r\n"), std::string::npos)
      << Saved();

  OpenWindow();
  EXPECT_EQ(Panes()->sizes()[1], 0);
  EXPECT_TRUE(Child<QAction>("actView_list")->isChecked());
  Child<QAction>("actView_map")->trigger();
  EXPECT_EQ(Panes()->sizes()[0], 250);
}

// Dragging the splitter shut shows the list alone; dragging it open again shows the map.
TEST_F(MainInfoMapTest, DraggingTheSplitterShutOrOpenChangesTheView) {
  OpenOnTheMap();
  QSplitterHandle* handle = Panes()->handle(1);
  // Moves the handle's left edge to ATo in the splitter's coordinates. Mouse positions are
  // relative to the handle, so the handle's own x is subtracted and the grab offset kept: from x
  // 360 to 300, the pointer moves 60 pixels left of where it pressed.
  const auto drag = [&](int ATo) {
    const QPoint from = handle->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, from, handle->mapToGlobal(from), Qt::LeftButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(handle, &press);
    const QPoint to(ATo - handle->x() + from.x(), from.y());
    QMouseEvent move(QEvent::MouseMove, to, handle->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     {});
    QApplication::sendEvent(handle, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, handle->mapToGlobal(to), Qt::LeftButton,
                        Qt::NoButton, {});
    QApplication::sendEvent(handle, &release);
  };
  // Dragging to the full width leaves the map no room, so its pane collapses to 0.
  drag(Panes()->width());
  EXPECT_EQ(Panes()->sizes()[1], 0);
  EXPECT_TRUE(Child<QAction>("actView_list")->isChecked());
  drag(300);
  EXPECT_GT(Panes()->sizes()[1], 0);
  EXPECT_TRUE(Child<QAction>("actView_map")->isChecked());
  CloseWindow();
  EXPECT_NE(Saved().find("\r\nView=1\r\n"), std::string::npos) << Saved();
  EXPECT_NE(Saved().find("\r\nSplitterPos=300\r\n"), std::string::npos) << Saved();
}

TEST_F(MainInfoMapTest, TheScanAtStartFillsTheZoomBoxTheMapAndTheLegend) {
  MakeSample();
  // Adds two files in z5 to the same cache and database, making 7 + 2 = 9 rows. The zoom box
  // counts only 6 + 2 = 8, as one sample file belongs to no level.
  MakeSampleCache(
      CacheRoot(), "db_verify.db3",
      {{"z5/0/0/4.4.sdb", 10, true, vsOK, false}, {"z5/0/0/4.5.sdb", 10, true, vsOK, false}});
  OpenOnTheMap();
  ASSERT_EQ(Model()->RowCount(), 9);
  ASSERT_EQ(ZoomBox()->count(), 2);
  EXPECT_EQ(ZoomBox()->itemText(0), "z2: 6 files");
  EXPECT_EQ(ZoomBox()->itemText(1), "z5: 2 files");
  EXPECT_EQ(ZoomBox()->currentIndex(), 0);
  EXPECT_EQ(Legend(),
            " ■  OK 1    ■  Changed 1    ■  Error 1    ■  Busy 1    ■  Aborted 1    ■  "
            "None 1");
  EXPECT_EQ(CellOf("z2/0/0/1.3.sdb").Y, 3);
  ZoomBox()->setCurrentIndex(1);
  EXPECT_EQ(Map()->Zoom(), 5);
  EXPECT_TRUE(Legend().contains("OK 2")) << Legend().toStdString();
  // The z5 files span blocks 4, 4 to 4, 5; choosing a level must fit the view to just those
  // blocks.
  const TMapViewport fitted = FitViewport({4, 4, 4, 5}, Canvas()->size());
  EXPECT_EQ(Canvas()->Viewport().Scale, fitted.Scale);
}

TEST_F(MainInfoMapTest, AClickSelectsTheFileAndTheListsSelectionIsFramedOnTheMap) {
  MakeSample();
  OpenOnTheMap();
  QTest::mouseClick(Canvas(), Qt::LeftButton, {}, BlockCentre(1, 3));
  EXPECT_EQ(SelectedNames(), std::vector<std::string>{"z2/0/0/1.3.sdb"});
  EXPECT_EQ(Model()->Row(Tree()->currentIndex().row()).FileName, "z2/0/0/1.3.sdb");
  EXPECT_TRUE(CellOf("z2/0/0/1.3.sdb").Selected);
  QTest::mouseClick(Canvas(), Qt::LeftButton, {}, BlockCentre(7, 7));
  EXPECT_EQ(SelectedNames(), std::vector<std::string>{"z2/0/0/1.3.sdb"}) << "no file there";

  // Select without Clear adds to the selection, so the clicked file stays selected and both cells
  // must be framed.
  Tree()->selectionModel()->select(Model()->index(Model()->FindRow("z2/0/0/1.5.tne"), 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
  std::vector<std::string> framed;
  for (const std::string& name : Names()) {
    if (CellOf(name).Selected) framed.push_back(name);
  }
  std::sort(framed.begin(), framed.end());
  EXPECT_EQ(framed, (std::vector<std::string>{"z2/0/0/1.3.sdb", "z2/0/0/1.5.tne"}));

  // Sorting moves the rows; the cells and the frames go with them.
  ClickHeader(2);
  EXPECT_TRUE(CellOf("z2/0/0/1.3.sdb").Selected);
  EXPECT_TRUE(CellOf("z2/0/0/1.5.tne").Selected);
  EXPECT_FALSE(CellOf("z2/0/0/1.1.sdb").Selected);
  // Checks that the cell found at the file's new row really is its own: the Y of 6 comes from the
  // name.
  EXPECT_EQ(CellOf("z2/0/0/1.6.TNEV").Y, 6);
}

TEST_F(MainInfoMapTest, HoveringACellNamesItsFileStatusSizeAndVerifiedTime) {
  MakeSample();
  OpenOnTheMap();
  // Sends the tooltip event straight to the canvas, which handles it before sendEvent returns, so
  // no hover delay has to be waited out.
  const auto tipAt = [&](QPoint APoint) {
    QHelpEvent help(QEvent::ToolTip, APoint, Canvas()->mapToGlobal(APoint));
    QApplication::sendEvent(Canvas(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  const QString tip = tipAt(BlockCentre(1, 3));
  // Anchored at both ends, so an extra or missing line fails. The time is matched by its shape
  // alone.
  const QRegularExpression expected(
      "^z2/0/0/1\\.3\\.sdb\nStatus: Error\nSize: 2\\.0 kB\n"
      "Verified: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\nBlock X 1, Y 3 of z2$");
  EXPECT_TRUE(expected.match(tip).hasMatch()) << tip.toStdString();
  EXPECT_TRUE(tipAt(BlockCentre(1, 2)).contains("Verified: never\n"));
  EXPECT_EQ(Canvas()->RowAtPoint(BlockCentre(3, 3)), -1);
}

TEST_F(MainInfoMapTest, TheWheelZoomsADragPansAndFitShowsTheLevelAgain) {
  MakeSample();
  OpenOnTheMap();
  const TMapViewport fitted = Canvas()->Viewport();
  const QPoint pointer = BlockCentre(1, 2);
  // A wheel notch is 120 units, so -240 is two notches out and the scale is divided by 1.25 twice,
  // by 1.5625 in all. The block under the pointer must stay there.
  QWheelEvent wheel(pointer, Canvas()->mapToGlobal(pointer), {}, {0, -240}, Qt::NoButton, {},
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(Canvas(), &wheel);
  EXPECT_DOUBLE_EQ(Canvas()->Viewport().Scale, fitted.Scale / 1.25 / 1.25);
  EXPECT_EQ(BlockCentre(1, 2), pointer);

  const double left = Canvas()->Viewport().Left;
  QTest::mousePress(Canvas(), Qt::LeftButton, {}, pointer);
  QMouseEvent move(QEvent::MouseMove, pointer + QPoint(40, 0),
                   Canvas()->mapToGlobal(pointer + QPoint(40, 0)), Qt::NoButton, Qt::LeftButton,
                   {});
  QApplication::sendEvent(Canvas(), &move);
  QTest::mouseRelease(Canvas(), Qt::LeftButton, {}, pointer + QPoint(40, 0));
  // Left is in blocks and Scale in pixels per block: dragging 40 pixels right at a scale of 20
  // would lower Left by 2.
  EXPECT_DOUBLE_EQ(Canvas()->Viewport().Left, left - 40 / Canvas()->Viewport().Scale);
  EXPECT_TRUE(SelectedNames().empty()) << "a drag selects nothing";

  Child<QPushButton>("btnFit")->click();
  EXPECT_EQ(Canvas()->Viewport().Scale, fitted.Scale);
  EXPECT_EQ(Canvas()->Viewport().Left, fitted.Left);
}

// The show options hide the cells of what they keep out of the list at once.
TEST_F(MainInfoMapTest, TheShowOptionsHideCellsAndTheirCounts) {
  MakeSample();
  OpenOnTheMap();
  Child<QCheckBox>("chkShowOk")->setChecked(false);
  EXPECT_TRUE(Legend().contains("OK 0")) << Legend().toStdString();
  EXPECT_EQ(Canvas()->RowAtPoint(BlockCentre(1, 1)), -1);
  Child<QCheckBox>("chkShowUnk")->setChecked(false);
  EXPECT_TRUE(Legend().contains("Changed 0    ■  Error 1    ■  Busy 1    ■  Aborted 0"))
      << Legend().toStdString();
  // With both options off only the Error and Busy files remain; the counts follow the legend's
  // order, beginning with OK.
  EXPECT_EQ(Map()->Model().StatusCounts(2), (TMapStatusCounts{0, 0, 1, 1, 0, 0, 0}));
  Child<QCheckBox>("chkShowOk")->setChecked(true);
  // The cell returns without a new scan. Its row is looked up afresh because hiding and showing
  // files renumbers the rows.
  EXPECT_EQ(Canvas()->RowAtPoint(BlockCentre(1, 1)), Model()->FindRow("z2/0/0/1.1.sdb"));
}

// Verify all changes the rows, and the cells and the legend with them.
TEST_F(MainInfoMapTest, CellsAndLegendFollowTheOutcomesOfVerifyAll) {
  for (const char* name : {"z6/0/0/1.1.sdb", "z6/0/0/2.1.sdb"}) {
    ASSERT_TRUE(MakeTileFile(CacheRoot() + name));
  }
  ASSERT_TRUE(MakeTileFile(CacheRoot() + "z6/0/0/3.1.sdb", {"--records", "400"}));
  ASSERT_TRUE(DamageMiddlePage(CacheRoot() + "z6/0/0/3.1.sdb"));
  OpenOnTheMap();
  EXPECT_EQ(Map()->Model().StatusCounts(6), (TMapStatusCounts{0, 0, 0, 0, 0, 3, 0}));
  Child<QAction>("actVerifyAll")->trigger();
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  // Serves events while waiting, since outcomes reach the window through them. If the deadline
  // passes, the loop just ends and the counts below fail.
  while (!Child<QLabel>("lblActionProgress")->text().startsWith("Verification done") &&
         std::chrono::steady_clock::now() < deadline) {
    QTest::qWait(10);
  }
  // The three files counted under None have moved to 2 OK and 1 Error, so the total is unchanged.
  EXPECT_EQ(Map()->Model().StatusCounts(6), (TMapStatusCounts{2, 0, 1, 0, 0, 0, 0}));
  EXPECT_EQ(CellOf("z6/0/0/3.1.sdb").Status, msError);
  EXPECT_TRUE(Legend().contains("OK 2    ■  Changed 0    ■  Error 1")) << Legend().toStdString();
}

}  // namespace
