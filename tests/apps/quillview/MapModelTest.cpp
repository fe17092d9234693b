// The map over a real file list model: cells at the positions of the names, the list's
// colours, the counts per level and status, the show options, the selection, the cell on
// top, and the cells following changed, new and reordered rows; the viewport's fit and
// zoom; and the drawing, in which marked and selected cells stay visible at any scale.
#include <gtest/gtest.h>

#include <QImage>

#include "u_BerkeleyDBTools.h"
#include "u_MapModel.h"
#include "u_MapRaster.h"
#include "u_MapViewport.h"

namespace {

TTreeNodeRec Row(const std::string& AName, TBerkeleyDBVerifyStatus AStatus, bool AChanged = false) {
  TTreeNodeRec row;
  row.FileName = AName;
  row.FileSize = 100;
  row.VerifyStatus = AStatus;
  row.IsChanged = AChanged;
  return row;
}

// The list and its map: z3 holds a 3 x 2 block area of every state, z4 two files.
class MapModelTest : public ::testing::Test {
 protected:
  MapModelTest() : FMap(FList) {
    FList.SetRows({Row("z3/0/0/10.20.sdb", vsOK), Row("z3/0/0/11.20.sdb", vsOK, true),
                   Row("z3/0/0/12.20.sdbv", vsError), Row("z3/0/0/10.21.TNE", vsBusy),
                   Row("z3/0/0/11.21.tnev", vsAborted), Row("z3/0/0/12.21.sdb", vsNone),
                   Row("z4/1/1/7.8.sdb", vsOK), Row("Z4\\1\\1\\7.9.SDB", vsOK),
                   Row("z3/1/1/c.bad", vsNone), Row("z3/0/0/9.9.bad", vsNone)});
    FMap.Rebuild();
  }
  const TMapCell& Cell(int ARow) const { return FMap.Cells()[static_cast<size_t>(ARow)]; }

  TFileListModel FList;
  TMapModel FMap;
};

TEST_F(MapModelTest, EachTileFileHasItsCellAtTheBlockOfItsName) {
  const struct {
    int Zoom, X, Y;
    TMapStatus Status;
  } expected[] = {{3, 10, 20, msOK},   {3, 11, 20, msChanged}, {3, 12, 20, msError},
                  {3, 10, 21, msBusy}, {3, 11, 21, msAborted}, {3, 12, 21, msNone},
                  {4, 7, 8, msOK},     {4, 7, 9, msOK},        {0, 0, 0, msNone},
                  {0, 0, 0, msNone}};
  ASSERT_EQ(FMap.Cells().size(), std::size(expected));
  for (size_t row = 0; row < std::size(expected); ++row) {
    SCOPED_TRACE(FList.Row(static_cast<int>(row)).FileName);
    const TMapCell& cell = Cell(static_cast<int>(row));
    EXPECT_EQ(cell.Zoom, expected[row].Zoom);
    EXPECT_EQ(cell.X, expected[row].X);
    EXPECT_EQ(cell.Y, expected[row].Y);
    EXPECT_EQ(cell.Status, expected[row].Status);
    EXPECT_FALSE(cell.Selected);
  }
  EXPECT_EQ(FMap.Levels(), (std::vector<TMapLevel>{{3, 6}, {4, 2}}));
  EXPECT_EQ(FMap.Bounds(3), (TMapBounds{10, 20, 12, 21}));
  EXPECT_EQ(FMap.Bounds(4), (TMapBounds{7, 8, 7, 9}));
  EXPECT_FALSE(FMap.Bounds(5).has_value());
}

// Names that parse but have no place on the map: zoom folders z0 and z256 (whose zoom
// level does not fit), and numbers past 32 bits.
TEST_F(MapModelTest, NamesOutsideTheMapHaveNoCell) {
  FList.SetRows({Row("z0/0/0/1.1.sdb", vsOK), Row("z256/0/0/1.1.sdb", vsOK),
                 Row("z255/0/0/2147483647.0.sdb", vsOK), Row("z3/0/0/2147483648.1.sdb", vsOK)});
  FMap.Rebuild();
  EXPECT_EQ(Cell(0).Zoom, 0);
  EXPECT_EQ(Cell(1).Zoom, 0);
  EXPECT_EQ(Cell(2).Zoom, 255);
  EXPECT_EQ(Cell(2).X, 2147483647);
  EXPECT_EQ(Cell(3).Zoom, 0);
  EXPECT_EQ(FMap.Levels(), (std::vector<TMapLevel>{{255, 1}}));
  // No level is level 0: the rows without a cell are neither counted, found nor drawn.
  EXPECT_EQ(FMap.StatusCounts(0), TMapStatusCounts{});
  EXPECT_FALSE(FMap.Bounds(0).has_value());
  EXPECT_EQ(FMap.RowAt(0, {0, 0, 0, 0}), -1);
  QImage image(4, 4, QImage::Format_RGB32);
  DrawMapLevel(FMap, 0, TMapViewport(), image);
  EXPECT_EQ(image.pixel(0, 0) | 0xFF000000u, kMapBackground);
}

TEST_F(MapModelTest, CellsTakeTheColoursOfTheirRowsInTheList) {
  const TColorsRec colours{0x000000FF, 0x0000FF00, 0x00FF0000, 0x00123456};
  for (const TColorsRec& set : {TColorsRec(), colours}) {
    FList.SetColors(set);
    FMap.SetColors(set);
    for (int row = 0; row < 6; ++row) {
      const QColor listed = FList.data(FList.index(row, 1), Qt::BackgroundRole).value<QColor>();
      EXPECT_EQ(FMap.StatusColor(Cell(row).Status), listed.rgb()) << row;
    }
  }
  EXPECT_EQ(FMap.StatusColor(msUnknown), qRgb(0x56, 0x34, 0x12));
  EXPECT_EQ(TMapModel::StatusText(msChanged), "Changed");
  EXPECT_EQ(TMapModel::StatusText(msUnknown), "Unknown");
}

// The show options hide what they keep out of the list: Error and Busy always show.
TEST_F(MapModelTest, ShowOptionsHideCellsFromCountsBoundsAndPointing) {
  const struct {
    bool ShowOk, ShowUnk;
    TMapStatusCounts Counts;
    std::optional<TMapBounds> Bounds;
  } cases[] = {
      {true, true, {1, 1, 1, 1, 1, 1, 0}, TMapBounds{10, 20, 12, 21}},
      {false, true, {0, 1, 1, 1, 1, 1, 0}, TMapBounds{10, 20, 12, 21}},
      {true, false, {1, 0, 1, 1, 0, 0, 0}, TMapBounds{10, 20, 12, 21}},
      {false, false, {0, 0, 1, 1, 0, 0, 0}, TMapBounds{10, 20, 12, 21}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ShowOk) + std::to_string(c.ShowUnk));
    FMap.SetShowOptions({c.ShowOk, c.ShowUnk});
    EXPECT_EQ(FMap.StatusCounts(3), c.Counts);
    EXPECT_EQ(FMap.Bounds(3), c.Bounds);
    EXPECT_EQ(FMap.RowAt(3, {10, 20, 10, 20}), c.ShowOk ? 0 : -1);
    EXPECT_EQ(FMap.RowAt(3, {12, 20, 12, 20}), 2);
  }
  FMap.SetShowOptions({false, false});
  EXPECT_FALSE(FMap.Bounds(4).has_value());
  EXPECT_EQ(FMap.Levels(), (std::vector<TMapLevel>{{3, 6}, {4, 2}})) << "files, shown or not";
}

// Where cells share an area the marked one is on top, and of equals the last drawn.
TEST_F(MapModelTest, PointingFindsTheCellDrawnOnTop) {
  EXPECT_EQ(FMap.RowAt(3, {10, 20, 12, 21}), 3);  // the last marked one: Busy
  EXPECT_EQ(FMap.RowAt(3, {10, 20, 10, 20}), 0);
  EXPECT_EQ(FMap.RowAt(3, {11, 21, 12, 21}), 5);
  EXPECT_EQ(FMap.RowAt(4, {0, 0, 100, 100}), 7);
  EXPECT_EQ(FMap.RowAt(4, {7, 10, 7, 10}), -1);
  EXPECT_EQ(FMap.RowAt(5, {0, 0, 100, 100}), -1);
}

TEST_F(MapModelTest, SelectionMarksTheCellsOfTheSelectedRows) {
  FMap.SetSelection({{1, 2}, {7, 7}, {9, 40}});
  std::vector<int> selected;
  for (int row = 0; row < FList.RowCount(); ++row) {
    if (Cell(row).Selected) selected.push_back(row);
  }
  EXPECT_EQ(selected, (std::vector<int>{1, 2, 7, 9}));
  FMap.SetSelection({});
  for (const TMapCell& cell : FMap.Cells()) EXPECT_FALSE(cell.Selected);
}

// An action's outcomes change rows and add rows; a sort moves them.
TEST_F(MapModelTest, CellsFollowChangedNewAndReorderedRows) {
  FMap.SetSelection({{2, 2}});
  FList.UpdateRow(2, Row("", vsOK));
  FList.UpdateRow(5, Row("", vsError));
  FMap.RowsChanged(2, 2);
  FMap.RowsChanged(5, 5);
  EXPECT_EQ(Cell(2).Status, msOK);
  EXPECT_TRUE(Cell(2).Selected);
  EXPECT_EQ(Cell(5).Status, msError);
  EXPECT_EQ(FMap.StatusCounts(3), (TMapStatusCounts{2, 1, 1, 1, 1, 0, 0}));

  FList.AppendRows({Row("z5/0/0/3.4.sdb", vsError), Row("z3/0/0/13.20.sdb", vsOK)});
  FMap.RowsInserted(10, 11);
  EXPECT_EQ(FMap.Cells().size(), 12u);
  EXPECT_EQ(Cell(10).Zoom, 5);
  EXPECT_EQ(Cell(11).X, 13);
  EXPECT_EQ(FMap.Levels(), (std::vector<TMapLevel>{{3, 7}, {4, 2}, {5, 1}}));
  EXPECT_EQ(FMap.StatusCounts(3), (TMapStatusCounts{3, 1, 1, 1, 1, 0, 0}));

  FList.SetSortState({flcStatus, Qt::DescendingOrder});
  FMap.Rebuild();
  for (int row = 0; row < FList.RowCount(); ++row) {
    TBerkeleyDBFileNameParser parser;
    const TTreeNodeRec& listed = FList.Row(row);
    if (!HasBerkeleyDBFileExt(listed.FileName) || !parser.DoParse(listed.FileName)) continue;
    EXPECT_EQ(Cell(row).X, parser.FFileX) << listed.FileName;
    EXPECT_EQ(Cell(row).Y, parser.FFileY) << listed.FileName;
  }
  EXPECT_EQ(FMap.StatusCounts(3), (TMapStatusCounts{3, 1, 1, 1, 1, 0, 0}));
  EXPECT_EQ(FMap.StatusCounts(5), (TMapStatusCounts{0, 0, 1, 0, 0, 0, 0}));
}

// Many rows are taken on several threads, into the same cells as one thread takes.
TEST(MapModelThreadsTest, ManyRowsGiveTheCellsOfTheirNames) {
  std::vector<TTreeNodeRec> rows;
  for (int i = 0; i < 300000; ++i) {
    rows.push_back(
        Row("z9/0/0/" + std::to_string(i % 1000) + "." + std::to_string(i / 1000) + ".sdb",
            i % 3 ? vsOK : vsError));
  }
  TFileListModel list;
  list.SetRows(std::move(rows));
  TMapModel map(list);
  map.Rebuild();
  for (int i = 0; i < list.RowCount(); i += 997) {
    const TMapCell& cell = map.Cells()[static_cast<size_t>(i)];
    EXPECT_EQ(cell.X, i % 1000);
    EXPECT_EQ(cell.Y, i / 1000);
    EXPECT_EQ(cell.Status, i % 3 ? msOK : msError);
  }
  EXPECT_EQ(map.StatusCounts(9)[msError], 100000);
  EXPECT_EQ(map.Bounds(9), (TMapBounds{0, 0, 999, 299}));
}

TEST(MapViewportTest, FitCentresTheBoundsAndZoomKeepsThePointUnderThePointer) {
  const TMapViewport fit = FitViewport({10, 20, 12, 21}, QSize(400, 300));
  EXPECT_EQ(fit.Scale, 123);  // (400 - 2 * 15) / 3, whole
  const QPointF centre = fit.ToCanvas({11.5, 21});
  EXPECT_DOUBLE_EQ(centre.x(), 200);
  EXPECT_DOUBLE_EQ(centre.y(), 150);

  const TMapViewport wide = FitViewport({0, 0, 99999, 0}, QSize(400, 300));
  EXPECT_DOUBLE_EQ(wide.Scale, (400 - 2 * 15) / 100000.0);

  TMapViewport zoomed = fit;
  const QPointF pointer(37, 250);
  const QPointF under = zoomed.ToMap(pointer);
  zoomed.ZoomAt(pointer, 0.5);
  EXPECT_DOUBLE_EQ(zoomed.Scale, 61.5);
  EXPECT_NEAR(zoomed.ToMap(pointer).x(), under.x(), 1e-9);
  EXPECT_NEAR(zoomed.ToMap(pointer).y(), under.y(), 1e-9);
  zoomed.ZoomAt(pointer, 1e6);
  EXPECT_EQ(zoomed.Scale, kMapScaleMax);
  zoomed.PanBy({256, -512});
  EXPECT_NEAR(zoomed.ToMap(pointer).x(), under.x() - 1, 1e-9);
  EXPECT_NEAR(zoomed.ToMap(pointer).y(), under.y() + 2, 1e-9);
}

// The colour of every pixel of a drawn row of the image.
std::vector<QRgb> PixelRow(const QImage& AImage, int AY) {
  std::vector<QRgb> pixels;
  for (int x = 0; x < AImage.width(); ++x) pixels.push_back(AImage.pixel(x, AY) | 0xFF000000u);
  return pixels;
}

size_t CountOf(const QImage& AImage, QRgb AColor) {
  size_t count = 0;
  for (int y = 0; y < AImage.height(); ++y) {
    for (const QRgb pixel : PixelRow(AImage, y)) count += pixel == AColor;
  }
  return count;
}

TEST_F(MapModelTest, DrawingShowsEachCellInItsColourWithGapsBetweenLargeCells) {
  QImage image(40, 30, QImage::Format_RGB32);
  TMapViewport viewport;
  viewport.Scale = 10;
  viewport.Left = 9;
  viewport.Top = 19;
  DrawMapLevel(FMap, 3, viewport, image);
  // Block 10, 20 covers pixels 10 to 18 of x and y, the gap is pixel 19.
  const std::vector<QRgb> row = PixelRow(image, 15);
  EXPECT_EQ(row[5], kMapBackground);
  EXPECT_EQ(row[10], FMap.StatusColor(msOK));
  EXPECT_EQ(row[18], FMap.StatusColor(msOK));
  EXPECT_EQ(row[19], kMapBackground);
  EXPECT_EQ(row[20], FMap.StatusColor(msChanged));
  EXPECT_EQ(row[35], FMap.StatusColor(msError));
  EXPECT_EQ(image.pixel(15, 25) | 0xFF000000u, FMap.StatusColor(msBusy));
  FMap.SetShowOptions({false, true});
  DrawMapLevel(FMap, 3, viewport, image);
  EXPECT_EQ(image.pixel(15, 15) | 0xFF000000u, kMapBackground);
}

// Far out, a thousand OK blocks share each pixel; the one Error and the one Changed file
// among them still show, as marks of kMapMarkSize pixels, and a selected OK file as a frame.
TEST(MapRasterTest, MarkedAndSelectedCellsStayVisibleAtAnyScale) {
  std::vector<TTreeNodeRec> rows;
  for (int i = 0; i < 100000; ++i) {
    rows.push_back(Row(
        "z18/0/0/" + std::to_string(i % 1000 * 100) + "." + std::to_string(i / 1000 * 100) + ".sdb",
        vsOK));
  }
  rows[4321].VerifyStatus = vsError;
  rows[5987].IsChanged = true;
  TFileListModel list;
  list.SetRows(std::move(rows));
  TMapModel map(list);
  map.Rebuild();
  QImage image(100, 10, QImage::Format_RGB32);
  const TMapViewport viewport = FitViewport(*map.Bounds(18), image.size());
  ASSERT_LT(viewport.Scale * 100, 0.1);
  DrawMapLevel(map, 18, viewport, image);
  EXPECT_EQ(CountOf(image, map.StatusColor(msError)), size_t(kMapMarkSize * kMapMarkSize));
  EXPECT_EQ(CountOf(image, map.StatusColor(msChanged)), size_t(kMapMarkSize * kMapMarkSize));
  EXPECT_EQ(CountOf(image, kMapSelectionFrame), 0u);
  map.SetSelection({{777, 777}});
  DrawMapLevel(map, 18, viewport, image);
  EXPECT_GT(CountOf(image, kMapSelectionFrame), size_t(4 * kMapMarkSize));
}

}  // namespace
