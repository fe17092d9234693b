// quillexport's command line: what each option reads, and the bad calls.
#include "u_ExportOptions.h"

#include <gtest/gtest.h>

#include <sstream>

#include "CaseName.h"

namespace {

// What one call of the reader gives: its code, the first line of its error text and the options it
// filled in.
struct TRead {
  int Code = 0;
  std::string Err;
  TExportOptions Options;
};

TRead Read(const std::vector<std::string>& AArgs) {
  TRead read;
  std::ostringstream out, err;
  read.Code = ExportOptionReader(read.Options).Read(AArgs, out, err);
  // Without a line break find returns npos and substr keeps the whole text, so an empty error
  // stays empty. Any lines after the first are cut off.
  read.Err = err.str().substr(0, err.str().find('\n'));
  return read;
}

// The four rectangle numbers differ, so a swapped field would show. --bbox stands before --zoom,
// though its numbers are checked against the lowest zoom level: the order of the options must not
// matter. At level 3 they may run from 0 to 7.
TEST(ExportOptions, ReadsEveryOption) {
  const TRead read =
      Read({"--bbox", "1,2,3,4", "--zoom", "3-5", "--tile-version", "7", "--format", "folder",
            "--name", "Sat", "--jobs", "2", "--report", "r.csv", "/c", "out"});
  ASSERT_EQ(read.Code, kContinue) << read.Err;
  const TExportOptions& o = read.Options;
  EXPECT_EQ(o.Zoom.Min, 3);
  EXPECT_EQ(o.Zoom.Max, 5);
  // Has to stop the test here, because the lines below dereference the optional.
  ASSERT_TRUE(o.Bbox);
  EXPECT_EQ(o.Bbox->XMin, 1);
  EXPECT_EQ(o.Bbox->YMin, 2);
  EXPECT_EQ(o.Bbox->XMax, 3);
  EXPECT_EQ(o.Bbox->YMax, 4);
  EXPECT_EQ(o.Version, 7);
  EXPECT_EQ(o.Format, TExportFormat::Folder);
  EXPECT_EQ(o.Name, "Sat");
  EXPECT_EQ(o.Jobs, 2u);
  EXPECT_EQ(o.ReportFile, "r.csv");
  EXPECT_EQ(o.CacheRoot, "/c");
  EXPECT_EQ(o.Out, "out");
}

// A single zoom number sets both ends of the range, and the word newest leaves Version empty, so
// an empty Version means that no particular version is asked for. Without --zoom the range runs
// from 0 to kMaxExportZoom.
TEST(ExportOptions, DefaultsToEveryZoomLevelTheNewestVersionAndMbtiles) {
  const TRead read = Read({"--zoom", "4", "--tile-version", "newest", "/c", "out.mbtiles"});
  ASSERT_EQ(read.Code, kContinue) << read.Err;
  EXPECT_EQ(read.Options.Zoom.Min, 4);
  EXPECT_EQ(read.Options.Zoom.Max, 4);
  EXPECT_FALSE(read.Options.Version);
  const TRead plain = Read({"/c", "out.mbtiles"});
  EXPECT_EQ(plain.Options.Zoom.Min, 0);
  EXPECT_EQ(plain.Options.Zoom.Max, kMaxExportZoom);
  EXPECT_FALSE(plain.Options.Bbox);
  EXPECT_EQ(plain.Options.Format, TExportFormat::Mbtiles);
}

// A call the reader must refuse, with the first line of the error it must give.
struct TBadCall {
  const char* Name;
  std::vector<std::string> Args;
  const char* Line;
};

class ExportBadCallTest : public ::testing::TestWithParam<TBadCall> {};

TEST_P(ExportBadCallTest, IsOneLineAndExitTwo) {
  const TRead read = Read(GetParam().Args);
  EXPECT_EQ(read.Code, kExitUsage);
  EXPECT_EQ(read.Err, GetParam().Line);
}

const char kZoomLine[] = "quillexport: --zoom needs A or A-B, zoom levels from 0 to 31";
// Zoom level 2 has 4 tiles a side, hence 0 to 3. The text suits each case below whose lowest level
// is 2, whatever its highest.
const char kBboxAt2[] =
    "quillexport: --bbox needs XMIN,YMIN,XMAX,YMAX, tile numbers from 0 to 3 of zoom level 2";

// Several cases sit just past a limit: zoom 32 after 31, version 65535 after 65534, and tile 4 at
// zoom level 2, which would fit levels 3 and 4 but is measured against the lowest one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportBadCallTest,
    ::testing::Values(
        TBadCall{"NoOutput", {"/c"}, "quillexport: no output given"},
        TBadCall{"ThirdArgument", {"/c", "o", "p"}, "quillexport: more than one output: p"},
        TBadCall{"ZoomPast31", {"--zoom", "32", "/c", "o"}, kZoomLine},
        TBadCall{"ZoomBackwards", {"--zoom", "5-3", "/c", "o"}, kZoomLine},
        TBadCall{"ZoomOpenEnd", {"--zoom", "3-", "/c", "o"}, kZoomLine},
        TBadCall{"ZoomWord", {"--zoom", "all", "/c", "o"}, kZoomLine},
        TBadCall{"BboxWithoutZoom",
                 {"--bbox", "0,0,0,0", "/c", "o"},
                 "quillexport: --bbox needs --zoom: its tile numbers are of the lowest zoom level"},
        TBadCall{"BboxOutsideTheGrid", {"--zoom", "2-4", "--bbox", "0,0,4,1", "/c", "o"}, kBboxAt2},
        TBadCall{"BboxBackwards", {"--zoom", "2", "--bbox", "2,0,1,1", "/c", "o"}, kBboxAt2},
        TBadCall{"BboxOfThree", {"--zoom", "2", "--bbox", "0,0,1", "/c", "o"}, kBboxAt2},
        TBadCall{"VersionOfTheMetaRecords",
                 {"--tile-version", "65535", "/c", "o"},
                 "quillexport: --tile-version needs newest or a number from 0 to 65534"},
        TBadCall{"UnknownFormat",
                 {"--format", "zip", "/c", "o"},
                 "quillexport: --format needs mbtiles or folder"}),
    TCaseName());

}  // namespace
