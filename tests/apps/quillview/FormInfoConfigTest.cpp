// The window settings over a real "quillmap.ini": the first run, loading stored values and
// their fallbacks, and the key order and forms of the save.
#include <gtest/gtest.h>

#include <array>

#include "TempDir.h"
#include "u_ConfigDataWriteProviderByIniFile.h"
#include "u_FormInfoConfig.h"

namespace {

// Right and bottom are edges, not sizes: 815 - 100 = 715 and 530 - 50 = 480.
const TRect kBounds{100, 50, 815, 530};  // 715 x 480

// The whole file is compared byte for byte, so key order, CRLF line ends and the closing blank
// line all count. Colours are saved as "$" and eight hex digits, flags as 1 or 0.
const char* const kFirstRun =
    "[MainInfo]\r\n"
    "Left=100\r\nTop=50\r\nWidth=715\r\nHeight=480\r\n"
    "ColorForOK=$00F2FFEC\r\nColorForErr=$00ECECFF\r\nColorForChanged=$00FFF2EC\r\n"
    "ColorForUnk=$00F2F2F2\r\n"
    "ColSize_0=50\r\nColPosition_0=0\r\nColSize_1=300\r\nColPosition_1=1\r\n"
    "ColSize_2=80\r\nColPosition_2=2\r\nColSize_3=80\r\nColPosition_3=3\r\n"
    "ColSize_4=150\r\nColPosition_4=4\r\n"
    "CachePath=\r\nShowWithOkStatus=1\r\nShowWithUnkStatus=1\r\n"
    "SortColumn=-1\r\nSortDirection=0\r\nView=0\r\nMapZoom=0\r\nSplitterPos=360\r\n\r\n";

// A typical test writes the ini text, opens the settings, releases them and then reads the file.
// The release is what saves, so reading the file while a config is still held shows the old text.
class FormInfoConfigTest : public ::testing::Test {
 protected:
  // Opens the settings as the window does, with the documented defaults.
  std::shared_ptr<TFormInfoConfig> Open() {
    // The local root pointer is gone when Open() returns, yet the save comes later, so the
    // returned config must itself keep alive whatever it writes through.
    auto root =
        std::make_shared<TConfigDataWriteProviderByIniFile>(std::make_unique<TMemIniFile>(FPath));
    return std::make_shared<TFormInfoConfig>(root->WriteSubItem("MainInfo"), kBounds, TColorsRec(),
                                             TTreeColumnsState(), TTreeShowOptRec(), std::string(),
                                             TViewsRec());
  }
  void WriteFile(const std::string& AText) { FDir.Write("quillmap.ini", AText); }
  std::string FileText() const { return ReadFileText(FPath); }

  // Must stay declared before FPath, whose initializer uses it.
  TempDir FDir;
  std::string FPath = FDir / "quillmap.ini";
};

TEST_F(FormInfoConfigTest, FirstRunWritesEveryKeyWithItsDefault) {
  auto config = Open();
  EXPECT_EQ(config->GetBoundsRect(), kBounds);
  // The same defaults as in kFirstRun, in decimal: $00F2FFEC is 15925228.
  EXPECT_EQ(config->GetTreeColors().ColorForOK, 15925228);
  EXPECT_EQ(config->GetTreeColors().ColorForErr, 15527167);
  EXPECT_EQ(config->GetTreeColors().ColorForChanged, 16773868);
  EXPECT_EQ(config->GetTreeColors().ColorForUnk, 15921906);
  // Drops the only reference, which writes the file that the next line reads.
  config.reset();
  EXPECT_EQ(FileText(), kFirstRun);
}

TEST_F(FormInfoConfigTest, StoredValuesAreLoadedAndWrittenBack) {
  // The colours mix both accepted forms, "$" hex and plain decimal. Columns 2 and 4 swap
  // positions, so the positions still name each place once.
  WriteFile(
      "[MainInfo]\nLeft=10\nTop=20\nWidth=300\nHeight=200\n"
      "ColorForOK=$000000FF\nColorForErr=255\nColorForChanged=$FF00000F\n"
      "ColorForUnk=15921906\nColSize_2=99\nColPosition_2=4\nColPosition_4=2\n"
      "CachePath=/srv/cache/\nShowWithOkStatus=0\nShowWithUnkStatus=0\n"
      "SortColumn=3\nSortDirection=1\n");
  auto config = Open();
  // The file stores width and height, so the edges are derived: 10 + 300 = 310 and 20 + 200 = 220.
  EXPECT_EQ(config->GetBoundsRect(), (TRect{10, 20, 310, 220}));
  // $FF00000F is above the largest int32_t. It is kept as the same 32 bits, a negative number, and
  // must be saved again as $FF00000F.
  EXPECT_EQ(config->GetTreeColors(),
            (TColorsRec{0xFF, 255, static_cast<int32_t>(0xFF00000Fu), 15921906}));
  const TTreeColumnsState columns = config->GetTreeColumnsState();
  EXPECT_EQ(columns.State[2], (TTreeColumnsState::TColumnState{99, 4}));
  // Only the position of column 4 was stored, so its width stays at the default 150.
  EXPECT_EQ(columns.State[4], (TTreeColumnsState::TColumnState{150, 2}));
  EXPECT_EQ(columns.State[0], (TTreeColumnsState::TColumnState{50, 0}));
  EXPECT_EQ(columns.Name, TTreeColumnsState().Name);
  EXPECT_EQ(config->GetTreeShowOpt(), (TTreeShowOptRec{false, false, 3, 1}));
  EXPECT_EQ(config->GetCachePath(), "/srv/cache/");
  config.reset();
  const std::string saved = FileText();
  // The decimal 255 is normalized to the hex form on saving.
  EXPECT_NE(saved.find("ColorForErr=$000000FF\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("ColorForChanged=$FF00000F\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("ColorForUnk=$00F2F2F2\r\n"), std::string::npos) << saved;
  // Reads the rewritten file back, which shows that the normalized forms load as the same values.
  EXPECT_EQ(Open()->GetTreeColors(),
            (TColorsRec{0xFF, 255, static_cast<int32_t>(0xFF00000Fu), 15921906}));
}

TEST_F(FormInfoConfigTest, MissingWidthKeepsTheCurrentWidth) {
  WriteFile("[MainInfo]\nLeft=10\nTop=20\nHeight=200\n");
  // It is the width that is kept, not the right edge: 10 + 715 = 725, where kBounds ends at 815.
  EXPECT_EQ(Open()->GetBoundsRect(), (TRect{10, 20, 10 + 715, 220}));
}

TEST_F(FormInfoConfigTest, ColourThatIsNotANumberFallsBackToItsDefault) {
  // Covers a word, a short hex number, an empty value and a missing key (ColorForChanged). The
  // short $0000FF is valid and loads as 255.
  WriteFile("[MainInfo]\nColorForOK=green\nColorForErr=$0000FF\nColorForUnk=\nLeft=7\n");
  auto config = Open();
  EXPECT_EQ(config->GetTreeColors(),
            (TColorsRec{TColorsRec().ColorForOK, 0xFF, TColorsRec().ColorForChanged,
                        TColorsRec().ColorForUnk}));
  // A bad colour must not stop the other keys from loading.
  EXPECT_EQ(config->GetBoundsRect().Left, 7);
  config.reset();
  const std::string saved = FileText();
  // The default replaces the unreadable "green" in the file as well.
  EXPECT_NE(saved.find("ColorForOK=$00F2FFEC\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("ColorForUnk=$00F2F2F2\r\n"), std::string::npos) << saved;
}

// A stored column state that would hide a column, give the toolkit's fallback width or
// sort by "Num" falls back to the default.
TEST_F(FormInfoConfigTest, OutOfRangeColumnStateFallsBackToTheDefaults) {
  const TTreeColumnsState defaults;
  const struct {
    const char* Name;
    const char* Keys;
    // Widths from 16 to 10000 are kept, and anything else falls back for that column alone: with
    // ColSize_1=-40 column 1 returns to 300.
    std::array<int32_t, kTreeColumnCount> Widths;
    // Positions fall back together. ColPosition_1=2 collides with column 2's default place, so all
    // return to 0 to 4, while the stored ColSize_1=120 survives. With ColPosition_0=5 out of
    // range, the ColPosition_4=0 beside it is dropped too.
    std::array<int32_t, kTreeColumnCount> Positions;
    // -1 means unsorted. Column 0 is refused like 5 and -2, so 1 to 4 remain.
    int32_t SortColumn;
    // Judged apart from the column: with SortColumn=0 the stored direction 1 is kept although the
    // column is not.
    int32_t SortDirection;
  } cases[] = {
      {"in range",
       "ColSize_2=16\nColSize_3=10000\nColPosition_1=2\nColPosition_2=1\n"
       "SortColumn=4\nSortDirection=1\n",
       {50, 300, 16, 10000, 150},
       {0, 2, 1, 3, 4},
       4,
       1},
      {"zero width", "ColSize_2=0\n", {50, 300, 80, 80, 150}, {0, 1, 2, 3, 4}, -1, 0},
      {"negative and huge widths",
       "ColSize_1=-40\nColSize_4=10001\nColSize_3=2147483647\n",
       {50, 300, 80, 80, 150},
       {0, 1, 2, 3, 4},
       -1,
       0},
      {"position twice",
       "ColPosition_1=2\nColSize_1=120\n",
       {50, 120, 80, 80, 150},
       {0, 1, 2, 3, 4},
       -1,
       0},
      {"position out of range",
       "ColPosition_0=5\nColPosition_4=0\n",
       {50, 300, 80, 80, 150},
       {0, 1, 2, 3, 4},
       -1,
       0},
      {"sort by Num",
       "SortColumn=0\nSortDirection=1\n",
       {50, 300, 80, 80, 150},
       {0, 1, 2, 3, 4},
       -1,
       1},
      {"sort column and direction out of range",
       "SortColumn=5\nSortDirection=2\n",
       {50, 300, 80, 80, 150},
       {0, 1, 2, 3, 4},
       -1,
       0},
      {"negative sort column and direction",
       "SortColumn=-2\nSortDirection=-1\n",
       {50, 300, 80, 80, 150},
       {0, 1, 2, 3, 4},
       -1,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Replaces the file that the previous pass's config saved when it went out of scope.
    WriteFile(std::string("[MainInfo]\n") + c.Keys);
    auto config = Open();
    const TTreeColumnsState columns = config->GetTreeColumnsState();
    for (size_t i = 0; i < kTreeColumnCount; ++i) {
      EXPECT_EQ(columns.State[i].Width, c.Widths[i]) << i;
      EXPECT_EQ(columns.State[i].Position, c.Positions[i]) << i;
    }
    EXPECT_EQ(columns.Name, defaults.Name);
    EXPECT_EQ(config->GetTreeShowOpt().SortColumn, c.SortColumn);
    EXPECT_EQ(config->GetTreeShowOpt().SortDirection, c.SortDirection);
  }
}

// A stored view that is no view, a zoom level that is no zoom folder's number and a list
// width outside kSplitterPosMin..kSplitterPosMax fall back to the defaults, each alone.
TEST_F(FormInfoConfigTest, OutOfRangeViewsFallBackToTheDefaults) {
  // The limits are tested from both sides: View 2 and 3, MapZoom 255 and 256, SplitterPos 16 and
  // 15, then 10000 and 10001. In the last case View=1 survives between two bad neighbours, and
  // "z13" is refused because it is not a plain number.
  const struct {
    const char* Keys;
    TViewsRec Views;
  } cases[] = {
      {"View=1\nMapZoom=255\nSplitterPos=16\n", {1, 255, 16}},
      {"View=0\nMapZoom=1\nSplitterPos=10000\n", {0, 1, 10000}},
      {"View=2\nMapZoom=0\nSplitterPos=16\n", {2, 0, 16}},
      {"View=3\nMapZoom=0\nSplitterPos=15\n", {0, 0, 360}},
      {"View=-1\nMapZoom=256\nSplitterPos=10001\n", {0, 0, 360}},
      {"View=map\nMapZoom=-3\nSplitterPos=-360\n", {0, 0, 360}},
      {"View=1\nMapZoom=z13\nSplitterPos=2147483647\n", {1, 0, 360}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Keys);
    WriteFile(std::string("[MainInfo]\n") + c.Keys);
    auto config = Open();
    EXPECT_EQ(config->GetViews(), c.Views);
    config.reset();
    const std::string saved = FileText();
    // The leading line break ties the match to a whole line, and the joined text also checks that
    // the three keys are saved next to each other in this order.
    const std::string lines = "\r\nView=" + std::to_string(c.Views.View) +
                              "\r\nMapZoom=" + std::to_string(c.Views.MapZoom) +
                              "\r\nSplitterPos=" + std::to_string(c.Views.SplitterPos) + "\r\n";
    EXPECT_NE(saved.find(lines), std::string::npos) << saved;
  }
}

TEST_F(FormInfoConfigTest, ACachePathWithALineBreakKeepsThePreviousPath) {
  WriteFile("[MainInfo]\nCachePath=/srv/cache/\nSortColumn=2\n");
  auto config = Open();
  // A line break in the path would end the CachePath line and let the rest be read as a key of its
  // own, here SortColumn=4. The length 4 is needed for the last string, which would otherwise stop
  // at its zero byte and become the acceptable "/a".
  for (const std::string& path :
       {std::string("/a\nSortColumn=4"), std::string("/a\r/b"), std::string("/a\0b", 4)}) {
    config->SetCachePath(path);
    // The setter refuses without an exception, so the unchanged getter value is the only sign.
    EXPECT_EQ(config->GetCachePath(), "/srv/cache/");
  }
  config->SetCachePath("/srv/other cache/");
  EXPECT_EQ(config->GetCachePath(), "/srv/other cache/");
  config.reset();
  const std::string text = FileText();
  EXPECT_NE(text.find("\r\nCachePath=/srv/other cache/\r\n"), std::string::npos) << text;
  // The stored 2 shows that no SortColumn=4 got in through the path.
  EXPECT_NE(text.find("\r\nSortColumn=2\r\n"), std::string::npos) << text;
}

// The bounds' width and height are taken in 64 bits both ways: extreme stored values come
// back as they were, without an overflow.
TEST_F(FormInfoConfigTest, ExtremeBoundsRoundTripWithoutOverflow) {
  // Left plus width is 4294967294, far beyond a 32-bit int, while top plus height is -648.
  WriteFile("[MainInfo]\nLeft=2147483647\nTop=2147483000\nWidth=2147483647\nHeight=-2147483648\n");
  auto config = Open();
  const TRect bounds = config->GetBoundsRect();
  EXPECT_EQ(bounds.Left, 2147483647);
  EXPECT_EQ(bounds.Top, 2147483000);
  EXPECT_EQ(bounds.Width(), 2147483647);
  // Written as a subtraction because 2147483648 does not fit an int, so the smallest int has no
  // direct literal.
  EXPECT_EQ(bounds.Height(), -2147483647 - 1);
  config.reset();
  const std::string text = FileText();
  for (const char* line : {"Left=2147483647\r\n", "Top=2147483000\r\n", "Width=2147483647\r\n",
                           "Height=-2147483648\r\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
}

TEST_F(FormInfoConfigTest, SettersChangeOnlyMemoryUntilRelease) {
  auto config = Open();
  config->SetCachePath("/data/tiles/");
  config->SetBoundsRect({0, 0, 640, 400});
  TTreeShowOptRec opt = config->GetTreeShowOpt();
  opt.SortColumn = 2;
  config->SetTreeShowOpt(opt);
  // Neither opening nor the three setters may create the file.
  EXPECT_FALSE(std::filesystem::exists(FPath));
  // Has to come before the second Open(), which would otherwise find no file and load the
  // defaults.
  config.reset();
  auto reloaded = Open();
  EXPECT_EQ(reloaded->GetCachePath(), "/data/tiles/");
  EXPECT_EQ(reloaded->GetBoundsRect(), (TRect{0, 0, 640, 400}));
  EXPECT_EQ(reloaded->GetTreeShowOpt().SortColumn, 2);
}

TEST_F(FormInfoConfigTest, WithoutSectionOnlyTheDefaultsAreHeld) {
  // With a null section there is nothing to load from or save to, so the getters return the
  // constructor's arguments, and the destructor must cope with the null as well.
  TFormInfoConfig config(nullptr, kBounds, TColorsRec(), TTreeColumnsState(), TTreeShowOptRec(),
                         "/x/", TViewsRec());
  EXPECT_EQ(config.GetBoundsRect(), kBounds);
  EXPECT_EQ(config.GetCachePath(), "/x/");
}

TEST_F(FormInfoConfigTest, OtherSectionsAndKeysSurvive) {
  WriteFile("[Other]\na=1\n[MainInfo]\nExtra=x\nLeft=1\n");
  // Loads and saves at once, since the temporary holds the only reference.
  Open().reset();
  const std::string saved = FileText();
  // rfind with position 0 can match only at the start, so 0 means "begins with". Keys already in
  // the file keep their place, and missing ones such as Top are added after them.
  EXPECT_EQ(saved.rfind("[Other]\r\na=1\r\n\r\n[MainInfo]\r\nExtra=x\r\nLeft=1\r\nTop=50\r\n", 0),
            0u)
      << saved;
}

}  // namespace
