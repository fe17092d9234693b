/*
 * Checks how the path of a tile file is taken apart into zoom, position, type and cache root, and
 * how a root is found from typed text, a file or a folder. Most tests are tables of path texts
 * that need no such files on disk; only the check for tile files creates some in a temporary
 * folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TempDir.h"
#include "u_BerkeleyDBTools.h"
#include "u_Exceptions.h"
#include "u_Tools.h"

namespace {

// The zoom is the folder's number less one, kept in a byte: z1 gives 0, z0 wraps to 255 and z257
// to 0. The name is lower-cased, letters such as Ä included, and both separators may be mixed. The
// z folder nearest the file counts, so "/srv/z1/z2/..." has the root "/srv/z1/", and no separator
// is needed before the z.
TEST(FileNameParser, ParsesTileLayouts) {
  const struct {
    const char* Path;
    int Zoom;
    int64_t X, Y;
    TBerkeleyDBFileType Type;
    const char* FileName;
    const char* CachePath;
  } cases[] = {
      {"C:\\Cache\\Z1\\0\\0\\5.7.SDB", 0, 5, 7, ftSDB, "c:\\cache\\z1\\0\\0\\5.7.sdb",
       "c:\\cache\\"},
      {"c:\\cache\\z0\\0\\0\\5.7.sdb", 255, 5, 7, ftSDB, "c:\\cache\\z0\\0\\0\\5.7.sdb",
       "c:\\cache\\"},
      {"c:\\cachez3\\0\\0\\5.7.tne", 2, 5, 7, ftTNE, "c:\\cachez3\\0\\0\\5.7.tne", "c:\\cache"},
      {"D:\\Maps\\Sat\\z13\\3\\2\\3001.2004.sdb", 12, 3001, 2004, ftSDB,
       "d:\\maps\\sat\\z13\\3\\2\\3001.2004.sdb", "d:\\maps\\sat\\"},
      {"/srv/Cache/z18/12/34/131071.87654.sdbv", 17, 131071, 87654, ftSDBv,
       "/srv/cache/z18/12/34/131071.87654.sdbv", "/srv/cache/"},
      {"/srv/z1/z2/1/2/0007.0.TNEV", 1, 7, 0, ftTNEv, "/srv/z1/z2/1/2/0007.0.tnev", "/srv/z1/"},
      {"/mixed\\z2/1\\2/3.4.sdb", 1, 3, 4, ftSDB, "/mixed\\z2/1\\2/3.4.sdb", "/mixed\\"},
      {"/Ärger/Z10/0/0/1.2.sdb", 9, 1, 2, ftSDB, "/ärger/z10/0/0/1.2.sdb", "/ärger/"},
      {"/c/z257/0/0/2147483647.0.sdb", 0, 2147483647, 0, ftSDB, "/c/z257/0/0/2147483647.0.sdb",
       "/c/"},
      // The root is the path without the first occurrence of the matched tail.
      {"/z1/0/0/5.7.sdb.z1/0/0/5.7.sdb", 0, 5, 7, ftSDB, "/z1/0/0/5.7.sdb.z1/0/0/5.7.sdb",
       "/.z1/0/0/5.7.sdb"},
  };
  for (const auto& c : cases) {
    TBerkeleyDBFileNameParser p;
    ASSERT_TRUE(p.DoParse(c.Path)) << c.Path;
    EXPECT_EQ(p.FZoom, c.Zoom) << c.Path;
    EXPECT_EQ(p.FFileX, c.X) << c.Path;
    EXPECT_EQ(p.FFileY, c.Y) << c.Path;
    EXPECT_EQ(p.FFileType, c.Type) << c.Path;
    EXPECT_EQ(p.FFileName, c.FileName) << c.Path;
    EXPECT_EQ(p.FCachePath, c.CachePath) << c.Path;
  }
}

// The whole tail has to match: a number after the z, two numbered folders, two numbers split by
// one dot, and an extension of plain letters. A doubled separator is enough to fail.
TEST(FileNameParser, RejectsOtherLayoutsSettingOnlyTheFileName) {
  const char* cases[] = {
      "c:\\cache\\z1\\0\\0\\5.7.sdb.bad",
      "c:\\cache\\z3\\1\\2\\5.7",
      "c:\\cache\\z3\\1\\5.7.sdb",
      "/c/z/1/2/5.7.sdb",
      "/c/z1/1/2/5.7.",
      "/c/z1/1/2/5.7.sd-b",
      "/c/z1/1/2/5..7.sdb",
      "/c/z1/1//2/5.7.sdb",
      "/c/z1/1/2/x5.7.sdb",
      "/c/a1/1/2/5.7.sdb",
      "",
      "/c/z1/1/2/5.7.sdé",
  };
  for (const char* path : cases) {
    TBerkeleyDBFileNameParser p;
    // A marker that differs from the initial value, so that a write to the root on failure would
    // show.
    p.FCachePath = "untouched";
    EXPECT_FALSE(p.DoParse(path)) << path;
    EXPECT_EQ(p.FCachePath, "untouched") << path;
    EXPECT_EQ(p.FFileType, ftUnk) << path;
  }
  // The lower-cased name is set even when the layout does not match.
  TBerkeleyDBFileNameParser p;
  EXPECT_FALSE(p.DoParse("/C/Z1/X"));
  EXPECT_EQ(p.FFileName, "/c/z1/x");
}

// The layout matches here and only the extension is unknown, so this is an exception and not a
// plain false.
TEST(FileNameParser, UnknownExtensionRaisesAfterSettingTheFields) {
  TBerkeleyDBFileNameParser p;
  // Starts from a known type, so that ftUnk afterwards proves the parser has reset it.
  p.FFileType = ftSDB;
  try {
    static_cast<void>(p.DoParse("c:\\cache\\z3\\1\\2\\5.7.txt"));
    FAIL() << "no exception";
  } catch (const EAssertionFailed& e) {
    // The message is compared whole, with the unit and line number in it; these are part of the
    // text to keep.
    EXPECT_STREQ(e.what(), "Unknown file extension: txt (u_BerkeleyDBTools, line 57)");
  }
  EXPECT_EQ(p.FFileType, ftUnk);
  EXPECT_EQ(p.FZoom, 2);
  EXPECT_EQ(p.FFileX, 5);
  EXPECT_EQ(p.FFileY, 7);
  EXPECT_EQ(p.FCachePath, "c:\\cache\\");
}

// The numbers must fit a signed 32-bit integer, whose largest value is 2147483647. 4294967297 is
// 2^32 + 1 and would pass as z1 if it were cut to 32 bits.
TEST(FileNameParser, NumbersPastThirtyTwoBitsAreNoLayout) {
  for (const char* path : {"/c/z1/0/0/2147483648.1.sdb", "/c/z1/0/0/3.99999999999.sdb",
                           "/c/z4294967297/0/0/3.4.sdb"}) {
    TBerkeleyDBFileNameParser p;
    EXPECT_FALSE(p.DoParse(path)) << path;
    EXPECT_EQ(p.FFileName, path);
    EXPECT_EQ(p.FFileX, 0) << path;
    EXPECT_EQ(p.FCachePath, "") << path;
  }
  TBerkeleyDBFileNameParser p;
  EXPECT_TRUE(p.DoParse("/c/z2147483647/0/0/2147483647.0.sdb"));
  EXPECT_EQ(p.FFileX, 2147483647);
  // 2147483647 - 1 is 0x7FFFFFFE, whose low byte is 254.
  EXPECT_EQ(p.FZoom, 254);
}

// A separator or a drive colon after the last dot means there is no extension: "/a.d/b" gives an
// empty text, but "/a/b." gives the dot.
TEST(FileExtension, TakesTheTextFromTheLastDot) {
  const struct {
    const char* Path;
    const char* Ext;
  } cases[] = {
      {"/a/b.sdb", ".sdb"}, {"/a/b.sdb.bad", ".bad"}, {"/a.d/b", ""}, {"c:\\a.d\\b", ""},
      {"c:b", ""},          {"c:.x", ".x"},           {"/a/b.", "."}, {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ExtractFileExt(c.Path), c.Ext) << c.Path;
}

// Blanks around the text are dropped, dot folders resolved, relative paths joined to the current
// folder and one separator put at the end. Text of blanks alone stays empty and does not become
// the current folder.
TEST(CacheRoot, OneFormForEverySpellingOfTheRoot) {
  const std::string cwd = std::filesystem::current_path().string();
  const struct {
    const char* Text;
    std::string Root;
  } cases[] = {
      {"/srv/maps", "/srv/maps/"},           {" /srv/maps/ \n", "/srv/maps/"},
      {"/srv/./maps/../maps", "/srv/maps/"}, {"cache", cwd + "/cache/"},
      {"./cache/", cwd + "/cache/"},         {" \t", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CacheRootFromText(c.Text), c.Root) << c.Text;
}

// Unlike the parser's root, these roots keep their case: "/srv/Maps/", not "/srv/maps/". An empty
// result means that the path does not lie in a cache layout.
TEST(CacheRoot, OfATileFileOrAFolderInsideACacheComesFromTheLayout) {
  struct TCase {
    const char* Path;
    const char* Root;
  };
  const TCase files[] = {
      {"/srv/Maps/z13/3/2/3001.2004.sdb", "/srv/Maps/"},
      {"/srv/Z1/0/0/1.1.SDBV", "/srv/"},
      {"/srv/loose.sdb", ""},
      {"/srv/z1/0/1.1.sdb", ""},
      {"/srv/z1/0/0/1.1.sdb.bad", ""},
      {"/srv/z1/0/0/1.1.txt", ""},
  };
  for (const auto& c : files) EXPECT_EQ(CacheRootOfTileFile(c.Path), c.Root) << c.Path;
  // Accepted are the z folder and up to two numbered folders below it; a third number, another
  // name or the root itself gives no root.
  const TCase folders[] = {
      {"/srv/Maps/z13/3/2/", "/srv/Maps/"},
      {"/srv/Maps/z13/3/", "/srv/Maps/"},
      {"/srv/Maps/Z13/", "/srv/Maps/"},
      {"/z1/", "/"},
      {"/srv/Maps/", ""},
      {"/srv/z1/cache/", ""},
      {"/srv/Maps/z13/3/2/x/", ""},
      {"/srv/Maps/z13/3/2/1/", ""},
  };
  for (const auto& c : folders) EXPECT_EQ(CacheRootAboveFolder(c.Path), c.Root) << c.Path;
}

TEST(IsBerkeleyDBFile, NeedsAKnownExtensionAndAnExistingFile) {
  TempDir dir;
  const struct {
    const char* Name;
    bool Create;
    bool Expected;
  } cases[] = {
      {"x.SDBV", true, true},      {"x.sdb", true, true},      {"y.Tne", true, true},
      {"y.tnev", true, true},      {"x.sdb.bad", true, false}, {"x.sdbx", true, false},
      {"x", true, false},          {"dir.sdb/x", true, false}, {"gone.sdb", false, false},
      {"Ärger's.sdb", true, true},
  };
  for (const auto& c : cases) {
    // Writing "dir.sdb/x" leaves a folder named dir.sdb behind, which the last check needs: its
    // name has a known extension, yet it is no file.
    if (c.Create) dir.Write(c.Name);
    EXPECT_EQ(IsBerkeleyDBFile(dir / c.Name), c.Expected) << c.Name;
  }
  EXPECT_FALSE(IsBerkeleyDBFile(dir / "dir.sdb")) << "a folder is no tile file";
}

}  // namespace
