/*
 * Exercises the file search, the status query and whole-file reading on real entries in a
 * temporary folder, and the mask matcher on plain strings. A search runs as First, then Next until
 * one of them returns false, with both filling the same entry. Failure shows as a false result,
 * and ReadWholeFile can also hand back the errno value.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "TempDir.h"
#include "u_FileSystem.h"

namespace {

// A mask ending in .* also takes names without a dot, so noext fits no*.*, while *. rejects
// readme. In the last row ? has to cover the whole of Ä, which is two bytes in UTF-8.
TEST(FileSystem, MasksMatchLikeWindowsSearches) {
  const struct {
    const char* Name;
    const char* Mask;
    bool Expected;
  } cases[] = {
      {"a.sdb", "*.*", true},           {"noext", "*.*", true},  {"A.SDB", "*.sdb", true},
      {"a.sdbv", "*.sdb", false},       {"ab", "a?", true},      {"abc", "a?", false},
      {"x.tne", "*.t*", true},          {"readme", "*.", false}, {"noext", "no*.*", true},
      {"Ärger.sdb", "?rger.SDB", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesMask(c.Name, c.Mask), c.Expected) << c.Name << " ~ " << c.Mask;
  }
}

TEST(FileSystem, SearchListsDotsFoldersAndLinks) {
  TempDir dir;
  dir.Write("f.sdb");
  std::filesystem::create_directory(dir.Path() / "sub");
  std::filesystem::create_directory_symlink(dir.Path() / "sub", dir.Path() / "link");
  std::set<std::string> folders, files;
  TFolderSearch search;
  TFolderEntry e;
  for (bool ok = search.First(dir.Path().string(), "*", e); ok; ok = search.Next(e)) {
    (e.IsFolder ? folders : files).insert(e.Name);
  }
  // The link counts as a folder because it points at one.
  EXPECT_EQ(folders, (std::set<std::string>{".", "..", "sub", "link"}));
  EXPECT_EQ(files, (std::set<std::string>{"f.sdb"}));
  EXPECT_FALSE(search.First(dir / "missing", "*", e));
}

TEST(FileSystem, QueryAndExistence) {
  TempDir dir;
  const std::string file = dir.Write("a.sdb", "12345");
  TFileStatus st;
  ASSERT_TRUE(QueryFile(file, st));
  EXPECT_EQ(st.Size, 5);
  EXPECT_FALSE(st.IsFolder);
  // Counted in 100-nanosecond steps from 1601, this value is the start of 1970.
  EXPECT_GT(st.LastWriteTime, 116444736000000000LL);
  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(FileExists(dir.Path().string()));
  EXPECT_FALSE(QueryFile(dir / "gone", st));
  std::string bytes;
  EXPECT_TRUE(ReadWholeFile(file, bytes));
  EXPECT_EQ(bytes, "12345");
  int err = 0;
  EXPECT_FALSE(ReadWholeFile(dir / "gone", bytes, &err));
  EXPECT_EQ(err, ENOENT);
}

}  // namespace
