// What a cache program is asked to work on: a cache root, a folder inside a cache or one
// tile file, each with the cache root it lies in.
#include <gtest/gtest.h>

#include "TempDir.h"
#include "u_Exceptions.h"
#include "u_ProgramOptions.h"

namespace {

TEST(CacheTarget, ATileFileOrAFolderInsideACacheStartsTheWalkThereUnderItsRoot) {
  TempDir dir;
  dir.Write("cache/z13/3/2/3001.2004.sdb");
  dir.Write("z5/z1/0/0/1.1.sdb");  // a cache root that is itself named like a zoom folder
  dir.Write("plain/notes.txt");
  const std::string cache = dir / "cache/";
  const struct {
    std::string Text;
    std::string Root;
    std::string Start;
  } cases[] = {
      {dir / "cache", cache, cache},
      {dir / "cache/z13/3/", cache, cache + "z13/3/"},
      {dir / "cache/z13/3/2", cache, cache + "z13/3/2/"},
      {" " + dir / "cache/z13/./3/2/3001.2004.sdb", cache, cache + "z13/3/2/3001.2004.sdb"},
      {dir / "z5", dir / "z5/", dir / "z5/"},
      {dir / "plain", dir / "plain/", dir / "plain/"},
  };
  for (const auto& c : cases) {
    const TCacheTarget target = CheckedCacheTarget(c.Text);
    EXPECT_EQ(target.Root, c.Root) << c.Text;
    EXPECT_EQ(target.Start, c.Start) << c.Text;
  }
}

TEST(CacheTarget, WhatIsNeitherAFolderNorATileFileInTheLayoutHasNoCacheRoot) {
  TempDir dir;
  dir.Write("plain/notes.txt");
  dir.Write("loose.sdb");
  for (const std::string& text :
       {dir / "plain/notes.txt", dir / "loose.sdb", dir / "gone", dir / "gone/z1/0/0/1.1.sdb"}) {
    try {
      CheckedCacheTarget(text);
      ADD_FAILURE() << text;
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.Message(), "cache root not found: " + text);
    }
  }
}

}  // namespace
