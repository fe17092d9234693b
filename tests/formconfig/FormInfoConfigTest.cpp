// The window settings over a real "quillmap.ini": the first run, loading stored values and
// their fallbacks, and the key order and forms of the save.
#include <gtest/gtest.h>

#include "TempDir.h"
#include "u_ConfigDataWriteProviderByIniFile.h"
#include "u_FormInfoConfig.h"

namespace {

// The rectangle holds its right and bottom edges, the file a width and a height: 815 - 100 = 715
// and 530 - 50 = 480.
const TRect kBounds{100, 50, 815, 530};  // 715 x 480

// Compared byte for byte, so the order of the keys, the CRLF line ends, the eight-digit colours
// and the blank line closing the section are all fixed by it.
const char* const kFirstRun =
    "[MainInfo]\r\n"
    "Left=100\r\nTop=50\r\nWidth=715\r\nHeight=480\r\n"
    "ColorForOK=$00F2FFEC\r\nColorForErr=$00ECECFF\r\nColorForChanged=$00FFF2EC\r\n"
    "ColorForUnk=$00F2F2F2\r\n"
    "ColSize_0=50\r\nColPosition_0=0\r\nColSize_1=300\r\nColPosition_1=1\r\n"
    "ColSize_2=80\r\nColPosition_2=2\r\nColSize_3=80\r\nColPosition_3=3\r\n"
    "ColSize_4=150\r\nColPosition_4=4\r\n"
    "CachePath=\r\nShowWithOkStatus=1\r\nShowWithUnkStatus=1\r\n"
    "SortColumn=-1\r\nSortDirection=0\r\n\r\n";

class FormInfoConfigTest : public ::testing::Test {
 protected:
  // Opens the settings as the window does, with the documented defaults.
  std::shared_ptr<TFormInfoConfig> Open() {
    // The returned config is what the tests hold on to: the file is written when it is released,
    // so a test calls reset() before it looks at the saved text.
    auto root =
        std::make_shared<TConfigDataWriteProviderByIniFile>(std::make_unique<TMemIniFile>(FPath));
    return std::make_shared<TFormInfoConfig>(root->WriteSubItem("MainInfo"), kBounds, TColorsRec(),
                                             TTreeColumnsState(), TTreeShowOptRec(), std::string());
  }
  void WriteFile(const std::string& AText) { FDir.Write("quillmap.ini", AText); }
  std::string FileText() const { return ReadFileText(FPath); }

  // FPath is built from FDir, and members are initialised in the order of their declaration, so
  // FDir has to stay first.
  TempDir FDir;
  std::string FPath = FDir / "quillmap.ini";
};

TEST_F(FormInfoConfigTest, FirstRunWritesEveryKeyWithItsDefault) {
  auto config = Open();
  EXPECT_EQ(config->GetBoundsRect(), kBounds);
  // The decimal values are the hex ones of kFirstRun: $00F2FFEC is 242 * 65536 + 255 * 256 + 236 =
  // 15925228.
  EXPECT_EQ(config->GetTreeColors().ColorForOK, 15925228);
  EXPECT_EQ(config->GetTreeColors().ColorForErr, 15527167);
  EXPECT_EQ(config->GetTreeColors().ColorForChanged, 16773868);
  EXPECT_EQ(config->GetTreeColors().ColorForUnk, 15921906);
  config.reset();
  EXPECT_EQ(FileText(), kFirstRun);
}

// Mixes hex and decimal colours and leaves some column keys out, to show that each key is read, or
// replaced by its default, on its own.
TEST_F(FormInfoConfigTest, StoredValuesAreLoadedAndWrittenBack) {
  WriteFile(
      "[MainInfo]\nLeft=10\nTop=20\nWidth=300\nHeight=200\n"
      "ColorForOK=$000000FF\nColorForErr=255\nColorForChanged=$FF00000F\n"
      "ColorForUnk=15921906\nColSize_2=99\nColPosition_2=4\nColPosition_4=2\n"
      "CachePath=/srv/cache/\nShowWithOkStatus=0\nShowWithUnkStatus=0\n"
      "SortColumn=3\nSortDirection=1\n");
  auto config = Open();
  // The right edge is 10 + 300 = 310 and the bottom edge 20 + 200 = 220.
  EXPECT_EQ(config->GetBoundsRect(), (TRect{10, 20, 310, 220}));
  // $FF00000F does not fit a positive 32-bit number, so the colour is held as the negative number
  // with the same bits, -16777201.
  EXPECT_EQ(config->GetTreeColors(),
            (TColorsRec{0xFF, 255, static_cast<int32_t>(0xFF00000Fu), 15921906}));
  const TTreeColumnsState columns = config->GetTreeColumnsState();
  EXPECT_EQ(columns.State[2], (TTreeColumnsState::TColumnState{99, 4}));
  // The file gives only a position for column 4, so its width stays at the default 150; column 0
  // has no keys and keeps both defaults.
  EXPECT_EQ(columns.State[4], (TTreeColumnsState::TColumnState{150, 2}));
  EXPECT_EQ(columns.State[0], (TTreeColumnsState::TColumnState{50, 0}));
  EXPECT_EQ(columns.Name, TTreeColumnsState().Name);
  EXPECT_EQ(config->GetTreeShowOpt(), (TTreeShowOptRec{false, false, 3, 1}));
  EXPECT_EQ(config->GetCachePath(), "/srv/cache/");
  config.reset();
  const std::string saved = FileText();
  // The save uses one form whatever was read: the decimal 255 comes back as $000000FF and 15921906
  // as $00F2F2F2.
  EXPECT_NE(saved.find("ColorForErr=$000000FF\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("ColorForChanged=$FF00000F\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("ColorForUnk=$00F2F2F2\r\n"), std::string::npos) << saved;
  // Opening the saved file again shows that the negative colour survives the round trip too.
  EXPECT_EQ(Open()->GetTreeColors(),
            (TColorsRec{0xFF, 255, static_cast<int32_t>(0xFF00000Fu), 15921906}));
}

// The missing width is taken from kBounds as a width, not as its right edge: the result is 10 +
// 715 = 725, not 815.
TEST_F(FormInfoConfigTest, MissingWidthKeepsTheCurrentWidth) {
  WriteFile("[MainInfo]\nLeft=10\nTop=20\nHeight=200\n");
  EXPECT_EQ(Open()->GetBoundsRect(), (TRect{10, 20, 10 + 715, 220}));
}

// Text that is no number and an empty value both give the default, while a hex number shorter than
// eight digits is accepted: $0000FF is 255.
TEST_F(FormInfoConfigTest, ColourThatIsNotANumberFallsBackToItsDefault) {
  WriteFile("[MainInfo]\nColorForOK=green\nColorForErr=$0000FF\nColorForUnk=\nLeft=7\n");
  auto config = Open();
  EXPECT_EQ(config->GetTreeColors(),
            (TColorsRec{TColorsRec().ColorForOK, 0xFF, TColorsRec().ColorForChanged,
                        TColorsRec().ColorForUnk}));
  EXPECT_EQ(config->GetBoundsRect().Left, 7);
  config.reset();
  // The save replaces the unusable text by the default, so the next run reads a proper number.
  const std::string saved = FileText();
  EXPECT_NE(saved.find("ColorForOK=$00F2FFEC\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("ColorForUnk=$00F2F2F2\r\n"), std::string::npos) << saved;
}

TEST_F(FormInfoConfigTest, SettersChangeOnlyMemoryUntilRelease) {
  auto config = Open();
  config->SetCachePath("/data/tiles/");
  config->SetBoundsRect({0, 0, 640, 400});
  TTreeShowOptRec opt = config->GetTreeShowOpt();
  opt.SortColumn = 2;
  config->SetTreeShowOpt(opt);
  // Neither opening nor setting creates the file; only the release does.
  EXPECT_FALSE(std::filesystem::exists(FPath));
  config.reset();
  auto reloaded = Open();
  EXPECT_EQ(reloaded->GetCachePath(), "/data/tiles/");
  EXPECT_EQ(reloaded->GetBoundsRect(), (TRect{0, 0, 640, 400}));
  EXPECT_EQ(reloaded->GetTreeShowOpt().SortColumn, 2);
}

// Without a section there is nothing to read, so the values given to the constructor are returned.
TEST_F(FormInfoConfigTest, WithoutSectionOnlyTheDefaultsAreHeld) {
  TFormInfoConfig config(nullptr, kBounds, TColorsRec(), TTreeColumnsState(), TTreeShowOptRec(),
                         "/x/");
  EXPECT_EQ(config.GetBoundsRect(), kBounds);
  EXPECT_EQ(config.GetCachePath(), "/x/");
}

// Keys already in the file keep their place, unknown ones included, and the missing ones follow:
// Extra and Left stay first, then comes Top=50. Line ends become CRLF.
TEST_F(FormInfoConfigTest, OtherSectionsAndKeysSurvive) {
  WriteFile("[Other]\na=1\n[MainInfo]\nExtra=x\nLeft=1\n");
  Open().reset();
  const std::string saved = FileText();
  EXPECT_EQ(saved.rfind("[Other]\r\na=1\r\n\r\n[MainInfo]\r\nExtra=x\r\nLeft=1\r\nTop=50\r\n", 0),
            0u)
      << saved;
}

}  // namespace
