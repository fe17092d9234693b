/*
 * Checks the file name iterators on real folder trees made in a temporary folder. The walk takes
 * folders level by level, applies the masks inside each one and gives names relative to the root;
 * most tests collect them with Drain. The file system decides the order within a folder, so tests
 * that expect several names there sort them first. The later tests cover links, folders that
 * cannot be read and paths that are too long, where the walk goes on and tells a callback.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TempDir.h"
#include "Unprivileged.h"
#include "u_FileNameIteratorFolderWithSubfolders.h"
#include "u_FileNameIteratorHelper.h"
#include "u_FileNameIteratorInFolderByMask.h"
#include "u_FileNameIteratorInFolderByMaskList.h"
#include "u_FoldersIteratorRecursiveByLevels.h"

namespace fs = std::filesystem;

namespace {

// The name starts as "stale" so that the final check proves the iterator cleared it, even when
// there was no name to give.
std::vector<std::string> Drain(IFileNameIterator& AIterator) {
  std::vector<std::string> names;
  std::string name = "stale";
  while (AIterator.Next(name)) names.push_back(name);
  EXPECT_EQ(name, "") << "an exhausted iterator clears the name";
  return names;
}

std::vector<std::string> Sorted(std::vector<std::string> ANames) {
  std::sort(ANames.begin(), ANames.end());
  return ANames;
}

std::string Root(const TempDir& ADir) { return ADir.Path().string() + "/"; }

TEST(FileNameIterator, RecursiveHelperListsRootFilesFirstThenSubfolders) {
  TempDir dir;
  dir.Write("a.x");
  dir.Write("sub/b.x");
  const auto it = CreateFileNameIterator(Root(dir), {"*.*"}, true, true);
  EXPECT_EQ(Drain(*it), (std::vector<std::string>{"a.x", "sub/b.x"}));
  // Once exhausted, the iterator keeps returning false and clears the name again, until Reset
  // starts the walk from the beginning.
  std::string name = "stale";
  EXPECT_FALSE(it->Next(name));
  EXPECT_EQ(name, "");
  it->Reset();
  EXPECT_EQ(Drain(*it), (std::vector<std::string>{"a.x", "sub/b.x"}));
  EXPECT_EQ(it->GetRootFolderName(), Root(dir));
}

TEST(FileNameIterator, WalksBreadthFirstLevelByLevel) {
  TempDir dir;
  for (const char* f : {"1.x", "d1/2.x", "d2/3.x", "d1/e1/4.x", "d2/e2/5.x", "d1/e1/f/6.x"}) {
    dir.Write(f);
  }
  const auto names = Drain(*CreateFileNameIterator(Root(dir), {"*.*"}, true, true));
  ASSERT_EQ(names.size(), 6u);
  // The number of slashes is the depth: d1/e1/4.x has 2. Checking neighbours is enough to prove
  // that depth never falls, while the order of d1 and d2 stays open.
  auto depth = [](const std::string& s) { return std::count(s.begin(), s.end(), '/'); };
  for (size_t i = 1; i < names.size(); ++i) EXPECT_LE(depth(names[i - 1]), depth(names[i]));
  EXPECT_EQ(Sorted(names), (std::vector<std::string>{"1.x", "d1/2.x", "d1/e1/4.x", "d1/e1/f/6.x",
                                                     "d2/3.x", "d2/e2/5.x"}));
}

TEST(FileNameIterator, FilesOnlySkipsFoldersOtherwiseTheyAreNamedButNeverDots) {
  TempDir dir;
  fs::create_directories(dir.Path() / "p/q/r");
  EXPECT_TRUE(Drain(*CreateFileNameIterator(Root(dir), {"*.*"}, true, true)).empty());
  dir.Write("p/f.sdb");
  // The third argument limits the names to files and the fourth lets the walk enter subfolders.
  // With both false, p is named as an entry of the root but its contents are not listed.
  EXPECT_EQ(Sorted(Drain(*CreateFileNameIterator(Root(dir), {"*"}, false, true))),
            (std::vector<std::string>{"p", "p/f.sdb", "p/q", "p/q/r"}));
  EXPECT_EQ(Drain(*CreateFileNameIterator(Root(dir), {"*"}, false, false)),
            (std::vector<std::string>{"p"}));
}

TEST(FileNameIterator, FolderIteratorStopsExpandingAtTheMaximumDepth) {
  TempDir dir;
  fs::create_directories(dir.Path() / "p/q");
  // The root has depth 0 and p depth 1, the maximum, so p is given but not expanded and p/q never
  // turns up.
  TFoldersIteratorRecursiveByLevels it(dir.Path().string(), "", 1);
  EXPECT_EQ(it.GetRootFolderName(), Root(dir)) << "the root gets its trailing /";
  EXPECT_EQ(Drain(it), (std::vector<std::string>{"", "p"}));
}

TEST(FileNameIterator, HelperGoesDownAHundredLevels) {
  TempDir dir;
  std::string rel;
  // Makes 102 files at depths 0 to 101, one level more than the helper goes down. The walk has to
  // return 101 of them, and as it goes by level, the last name is the one at depth 100.
  for (int level = 0; level <= 101; ++level) {
    dir.Write(rel + "f.x");
    rel += "d/";
  }
  const auto names = Drain(*CreateFileNameIterator(Root(dir), {"*.*"}, true, true));
  ASSERT_EQ(names.size(), 101u) << "folders of depths 0 to 100";
  std::string deepest;
  for (int level = 0; level < 100; ++level) deepest += "d/";
  EXPECT_EQ(names.back(), deepest + "f.x");
}

TEST(FileNameIterator, StartFolderPrefixesEveryName) {
  TempDir dir;
  dir.Write("z5/1/2/3.4.sdb");
  dir.Write("z6/1/2/3.4.sdb");
  // The start folder itself comes first and stays in front of every name, so the names remain
  // relative to the root. z6 lies beside it and is not visited.
  TFoldersIteratorRecursiveByLevels folders(Root(dir), "z5", 100);
  EXPECT_EQ(Drain(folders), (std::vector<std::string>{"z5", "z5/1", "z5/1/2"}));
  // Built from two factories: one makes the folder walk and the other the iterator that lists the
  // files of a folder.
  TFileNameIteratorFolderWithSubfolders files(
      Root(dir), "z5", std::make_shared<TFoldersIteratorRecursiveByLevelsFactory>(100),
      std::make_shared<TFileNameIteratorInFolderByMaskListFactory>(
          std::vector<std::string>{"*.sdb"}, true));
  EXPECT_EQ(Drain(files), (std::vector<std::string>{"z5/1/2/3.4.sdb"}));
}

TEST(FileNameIterator, MaskListGivesEachMaskInTurn) {
  TempDir dir;
  dir.Write("x.a");
  dir.Write("y.B");
  TFileNameIteratorInFolderByMaskList it(Root(dir), "", {"*.a", "*.*"}, true);
  const auto names = Drain(it);
  // x.a fits both masks and is given twice, which makes three names from two files. The first has
  // to be x.a, the sole match of *.a; the two matches of *.* may come in either order.
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], "x.a");
  EXPECT_EQ(Sorted({names[1], names[2]}), (std::vector<std::string>{"x.a", "y.B"}));
  TFileNameIteratorInFolderByMaskList none(Root(dir), "", {}, true);
  EXPECT_TRUE(Drain(none).empty());
  TFileNameIteratorInFolderByMask upper(Root(dir), "", "*.b", true);
  EXPECT_EQ(Drain(upper), (std::vector<std::string>{"y.B"})) << "masks ignore letter case";
}

TEST(FileNameIterator, MaskListFactoryTakesTheSingleMaskShortcut) {
  TempDir dir;
  dir.Write("sub/x.a");
  // The casts show which class the factory chose: a single mask gets the plain mask iterator,
  // while an empty list still gets the list iterator, which then yields nothing.
  TFileNameIteratorInFolderByMaskListFactory one({"*.a"}, true);
  const auto single = one.CreateIterator(Root(dir), "sub");
  EXPECT_TRUE(std::dynamic_pointer_cast<TFileNameIteratorInFolderByMask>(single));
  EXPECT_EQ(Drain(*single), (std::vector<std::string>{"sub/x.a"}));
  TFileNameIteratorInFolderByMaskListFactory empty({}, true);
  const auto list = empty.CreateIterator(Root(dir), "sub");
  EXPECT_TRUE(std::dynamic_pointer_cast<TFileNameIteratorInFolderByMaskList>(list));
  EXPECT_TRUE(Drain(*list).empty());
}

TEST(FileNameIterator, MissingRootYieldsTheStartFolderOnlyAndNoFiles) {
  TempDir dir;
  // The start folder is given without being checked for existence, so "" comes out even here;
  // listing files in it then finds none.
  TFoldersIteratorRecursiveByLevels folders(dir / "missing", "", 100);
  EXPECT_EQ(Drain(folders), (std::vector<std::string>{""}));
  EXPECT_TRUE(Drain(*CreateFileNameIterator(dir / "missing/", {"*.*"}, true, true)).empty());
}

TEST(FileNameIterator, EmptyRootSearchesTheCurrentFolder) {
  TempDir dir;
  dir.Write("sub/a.x");
  // An empty root has to stay empty and mean the current folder. If it got the trailing slash that
  // other roots get, it would name the root of the whole file system.
  CurrentDirGuard cwd(dir.Path());
  TFoldersIteratorRecursiveByLevels folders("", "", 100);
  EXPECT_EQ(folders.GetRootFolderName(), "");
  EXPECT_EQ(Drain(*CreateFileNameIterator("", {"*.*"}, true, true)),
            (std::vector<std::string>{"sub/a.x"}));
}

TEST(FileNameIterator, EveryFolderIsWalkedOnceWhateverTheLinks) {
  TempDir dir;
  dir.Write("a/f.x");
  dir.Write("b/g.x");
  // a and b lie at level 1 and the links at level 2, so both folders are walked under their real
  // paths before a link to them is met. That is why the expected names contain no link.
  fs::create_directory_symlink(dir.Path(), dir.Path() / "a/up");  // to the root
  fs::create_directory_symlink(dir.Path() / "a", dir.Path() / "a/self");
  fs::create_directory_symlink(dir.Path() / "b", dir.Path() / "b/l1");  // two links to b
  fs::create_directory_symlink(dir.Path() / "b", dir.Path() / "b/l2");
  fs::create_directory_symlink(dir.Path() / "a", dir.Path() / "b/to_a");  // a, walked already
  EXPECT_EQ(Sorted(Drain(*CreateFileNameIterator(Root(dir), {"*.*"}, true, true))),
            (std::vector<std::string>{"a/f.x", "b/g.x"}));
}

// 19 folders, each holding a file and two links to the next: without the memory of walked
// folders 2^18 paths lead to the last one.
TEST(FileNameIterator, ChainOfDoubleLinksIsWalkedInLinearTime) {
  TempDir dir;
  constexpr int kFolders = 19;
  std::vector<std::string> expected;
  for (int i = 0; i < kFolders; ++i) dir.Write("f" + std::to_string(i) + "/t.x");
  // The last folder gets no links, which leaves 18 steps with two ways each. All the folders also
  // lie directly under the root, so each file is expected under its short path.
  for (int i = 0; i + 1 < kFolders; ++i) {
    const fs::path next = dir.Path() / ("f" + std::to_string(i + 1));
    fs::create_directory_symlink(next, dir.Path() / ("f" + std::to_string(i)) / "l1");
    fs::create_directory_symlink(next, dir.Path() / ("f" + std::to_string(i)) / "l2");
  }
  const auto names = Drain(*CreateFileNameIterator(Root(dir), {"*.*"}, true, true));
  EXPECT_EQ(names.size(), static_cast<size_t>(kFolders));
  for (int i = 0; i < kFolders; ++i) {
    EXPECT_EQ(std::count(names.begin(), names.end(), "f" + std::to_string(i) + "/t.x"), 1) << i;
  }
}

// The folders that cannot be listed, as the walk reports them.
struct TReported {
  std::vector<std::string> Names;
  std::vector<std::string> Errors;  // "folder: error text"
};

// Walks with two masks that both fit the .x files, so a readable file is named twice, while a
// folder that fails should be reported once and not once per mask.
TReported WalkReporting(const std::string& ARoot, bool AProcessSubfolders = true) {
  TReported reported;
  const auto it = CreateFileNameIterator(
      ARoot, {"*.*", "*.x"}, true, AProcessSubfolders, [&](const std::string& AFolder, int AErrno) {
        reported.Errors.push_back(FolderErrorText(AFolder, AErrno));
      });
  reported.Names = Drain(*it);
  return reported;
}

TEST(FileNameIterator, UnreadableFolderIsReportedOnceAndTheRestListed) {
  if (!RunsUnprivileged()) return;  // root reads every folder
  TempDir dir;
  dir.Write("ok/a.x");
  dir.Write("locked/b.x");
  dir.Write("locked/deeper/c.x");
  fs::permissions(dir.Path() / "locked", fs::perms::none);
  const TReported reported = WalkReporting(Root(dir));
  // Access is given back before the temporary folder is removed, since a locked folder could not
  // be listed and emptied.
  fs::permissions(dir.Path() / "locked", fs::perms::owner_all);
  EXPECT_EQ(reported.Names, (std::vector<std::string>{"ok/a.x", "ok/a.x"}));
  EXPECT_EQ(reported.Errors, (std::vector<std::string>{"cannot read folder " + (dir / "locked") +
                                                       ": Permission denied"}));
}

TEST(FileNameIterator, FoldersPastThePathLimitAreReported) {
  TempDir dir;
  const std::string part(200, 'd');
  int fd = open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
  std::string path = dir.Path().string();
  while (path.size() < PATH_MAX + 200) {  // made level by level: no call sees the whole path
    // Working relative to the open parent keeps the path argument at 200 characters, however deep
    // the tree is. The parent is closed after its child has been opened.
    ASSERT_EQ(mkdirat(fd, part.c_str(), 0755), 0);
    const int next = openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY);
    close(fd);
    fd = next;
    path += "/" + part;
    const int file = openat(fd, "t.x", O_WRONLY | O_CREAT, 0644);
    close(file);
  }
  close(fd);
  const TReported reported = WalkReporting(Root(dir));
  // One error is enough for the whole rest of the tree: a folder that cannot be opened is not
  // entered, so the deeper ones are never met.
  ASSERT_EQ(reported.Errors.size(), 1u);
  EXPECT_NE(reported.Errors[0].find(": File name too long"), std::string::npos)
      << reported.Errors[0];
  // With the usual Linux limit of 4096 bytes and 201 bytes per level, about 20 folders can be
  // reached, which gives roughly 40 names.
  EXPECT_GT(reported.Names.size(), 30u);  // each file twice, for both masks, up to the limit
  // Without subfolders a missing root is reported too, and the message names the folder without
  // its trailing slash.
  const std::string missing = Root(dir) + "gone/";
  EXPECT_EQ(WalkReporting(missing, false).Errors,
            (std::vector<std::string>{"cannot read folder " + dir / "gone" +
                                      ": No such file or directory"}));
  // rm walks the deep tree by relative steps, which the fixture's removal does not.
  EXPECT_EQ(RunProcess({"rm", "-rf", dir / part}).ExitCode, 0);
}

TEST(FileNameIterator, NamesWithQuotesAndNonAsciiLettersComeThrough) {
  TempDir dir;
  // The apostrophe and the UTF-8 letters have to come back byte for byte, and the mask *.sdb also
  // takes the ending .SDB.
  dir.Write("Ärger's/Ölfeld.SDB");
  dir.Write("Ärger's/b.bad");
  EXPECT_EQ(Drain(*CreateFileNameIterator(Root(dir), {"*.sdb"}, true, true)),
            (std::vector<std::string>{"Ärger's/Ölfeld.SDB"}));
}

}  // namespace
