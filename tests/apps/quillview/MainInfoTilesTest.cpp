// The tiles view beside the list, over real tile databases with real PNG and JPEG tiles:
// the tiles of the selected file at their positions with their hover texts, a damaged
// tile marked, the versions of a versioned file, a damaged file, and a file on which the
// worker that reads it dies while the window lives on.
#include <QComboBox>
#include <QSignalSpy>

#include <fstream>

#include "MainInfoFixture.h"
#include "TestImages.h"
#include "TileDatabase.h"
#include "u_TilesView.h"

namespace {

class MainInfoTilesTest : public MainInfoTest {
 protected:
  // Writes a PNG and a JPEG and the body list naming them, returns the list's path.
  std::string ImageBodies() const {
    const std::string png = FTemp / "tile.png", jpeg = FTemp / "tile.jpg";
    WriteBytes(png, MakePng(256, 256));
    WriteBytes(jpeg, MakeJpeg(256, 256));
    const std::string list = FTemp / "bodies.txt";
    std::ofstream(list) << png << '\n' << jpeg << '\n';
    return list;
  }
  static void WriteBytes(const std::string& AFile, const TImageBytes& ABytes) {
    std::ofstream(AFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(ABytes.data()),
               static_cast<std::streamsize>(ABytes.size()));
  }
  // Opens the window on the tiles view, scans and selects AName; waits for its tiles.
  void ShowTilesOf(const std::string& AName) {
    TMainInfoStartOptions options;
    options.CachePath = CacheRoot();
    options.ScanAtStart = true;
    options.View = vkTiles;
    OpenWindow(options);
    QCoreApplication::processEvents();
    WaitForScan(*FWindow);
    QSignalSpy shown(Tiles(), &TTilesView::SheetShown);
    Tree()->selectionModel()->select(
        Model()->index(Model()->FindRow(AName), 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_TRUE(shown.wait(60000));
  }
  TTilesView* Tiles() const { return Child<TTilesView>("FTilesView"); }
  std::vector<TTileCell> Cells() const { return Tiles()->Canvas().Cells(); }
};

TEST_F(MainInfoTilesTest, ShowsTheTilesOfTheSelectedFileAndMarksABrokenOne) {
  ASSERT_TRUE(
      MakeTileFile(CacheRoot() + "z5/0/0/0.0.sdb",
                   {"--records", "4", "--bodies", ImageBodies(), "--damage", "3:checksum"}));
  ShowTilesOf("z5/0/0/0.0.sdb");
  EXPECT_EQ(Tiles()->Header(), "4 tiles, 1 broken");
  const std::vector<TTileCell> cells = Cells();
  ASSERT_EQ(cells.size(), 4u);
  std::set<std::pair<int, int>> positions;
  int broken = 0;
  for (const TTileCell& cell : cells) {
    positions.insert({cell.Column, cell.Row});
    if (cell.Image.isNull()) {
      ++broken;
      EXPECT_TRUE(cell.Tip.contains("Broken: ")) << cell.Tip.toStdString();
    } else {
      EXPECT_EQ(cell.Image.size(), QSize(256, 256));
      EXPECT_TRUE(cell.Tip.contains("Date: ") && cell.Tip.contains(" bytes"))
          << cell.Tip.toStdString();
    }
  }
  EXPECT_EQ(broken, 1);
  EXPECT_EQ(positions, (std::set<std::pair<int, int>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
  EXPECT_FALSE(Child<QComboBox>("cmbVersion")->isVisible());
}

TEST_F(MainInfoTilesTest, OffersTheVersionsOfAVersionedFile) {
  ASSERT_TRUE(MakeTileFile(CacheRoot() + "z5/0/0/0.0.sdbv",
                           {"--records", "3", "--versioned", "--bodies", ImageBodies()}));
  ShowTilesOf("z5/0/0/0.0.sdbv");
  EXPECT_EQ(Tiles()->Header(), "3 tiles, 0 broken");
  const auto* versions = Child<QComboBox>("cmbVersion");
  EXPECT_TRUE(versions->isVisible());
  EXPECT_EQ(versions->currentText(), "Version 1");
  EXPECT_TRUE(Cells().front().Tip.contains("Version: 1"));
}

TEST_F(MainInfoTilesTest, ADamagedFileSaysWhyItCannotBeRead) {
  ASSERT_TRUE(MakeTileFile(CacheRoot() + "z5/0/0/0.0.sdb", {"--records", "400"}));
  ASSERT_TRUE(DamageMiddlePage(CacheRoot() + "z5/0/0/0.0.sdb"));
  ShowTilesOf("z5/0/0/0.0.sdb");
  EXPECT_TRUE(Tiles()->Header().contains("the file cannot be read: "))
      << Tiles()->Header().toStdString();
}

TEST_F(MainInfoTilesTest, AWorkerThatDiesOnTheFileCostsOnlyTheView) {
  ASSERT_TRUE(MakeTileFile(CacheRoot() + "z5/0/0/0.0.sdb", {"--records", "4"}));
  qputenv("QUILLEXPORT_TEST_CRASH_ON", "0.0.sdb");
  ShowTilesOf("z5/0/0/0.0.sdb");
  qunsetenv("QUILLEXPORT_TEST_CRASH_ON");
  EXPECT_TRUE(Tiles()->Header().contains("The worker reading the file died (signal "))
      << Tiles()->Header().toStdString();
  EXPECT_TRUE(FWindow->isVisible());
}

}  // namespace
