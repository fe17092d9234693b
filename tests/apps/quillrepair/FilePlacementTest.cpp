// The swap of a repaired file into place, its temporary names and the ".bad" names, and
// the page size read from a database's meta page.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "CaseName.h"
#include "TempDir.h"
#include "Unprivileged.h"
#include "u_BtreeMetaPage.h"
#include "u_ByteOrder.h"
#include "u_Exceptions.h"
#include "u_FilePlacement.h"
#include "u_FileReplacement.h"
#include "u_RecordReport.h"
#include "u_TileDatabaseWriter.h"

namespace {

// The mark of quillrepair's report in its temporary file.
constexpr std::string_view kReportMark = ".quillrepair-incomplete-";

struct TNameCase {
  const char* Name;
  const char* BareName;
  bool IsTemporary;
};

class TemporaryNameTest : public ::testing::TestWithParam<TNameCase> {};

TEST_P(TemporaryNameTest, TellsTheTemporaryNamesApart) {
  EXPECT_EQ(IsTemporaryName(GetParam().BareName), GetParam().IsTemporary);
}

INSTANTIATE_TEST_SUITE_P(
    Names, TemporaryNameTest,
    ::testing::Values(TNameCase{"OfATileFile", ".3001.2004.sdb.quillrepair-Ab3xY9", true},
                      TNameCase{"NotHidden", "3001.2004.sdb.quillrepair-Ab3xY9", false},
                      TNameCase{"FiveLetters", ".3001.2004.sdb.quillrepair-Ab3xY", false},
                      TNameCase{"SevenLetters", ".3001.2004.sdb.quillrepair-Ab3xY9z", false},
                      TNameCase{"NotALetter", ".3001.2004.sdb.quillrepair-Ab3x-9", false},
                      TNameCase{"NoNameBeforeTheMark", ".quillrepair-Ab3xY9", false},
                      TNameCase{"TheTileFileItself", "3001.2004.sdb", false}),
    TCaseName());

ino_t InodeOfPath(const std::string& APath) {
  struct stat st = {};
  stat(APath.c_str(), &st);
  return st.st_ino;
}

TFileStatus StateOf(const std::string& APath) {
  TFileStatus state;
  EXPECT_TRUE(QueryFile(APath, state)) << APath;
  return state;
}

class FilePlacementTest : public ::testing::Test {
 protected:
  // Puts ABytes in place of the file as a program that writes a temporary file and
  // renames it over the file does.
  void ReplaceByRename(const std::string& ABytes) const {
    std::filesystem::rename(FDir.Write("z1/0/0/1.2.sdb.writing", ABytes), FFile);
  }
  // Returns the names in the file's folder.
  std::set<std::string> Folder() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(FDir / "z1/0/0"))
      names.insert(entry.path().filename());
    return names;
  }

  TempDir FDir;
  const std::string FFile = FDir.Write("z1/0/0/1.2.sdb", "original");
};

TEST_F(FilePlacementTest, TemporaryNameIsHiddenBesideTheFileAndNew) {
  const std::string first = TemporaryNameFor(FFile);
  const std::filesystem::path path(first);
  EXPECT_EQ(path.parent_path(), std::filesystem::path(FFile).parent_path());
  EXPECT_TRUE(IsTemporaryName(path.filename().string())) << first;
  EXPECT_EQ(path.filename().string().rfind(".1.2.sdb.quillrepair-", 0), 0u) << first;
  EXPECT_NE(TemporaryNameFor(FFile), first);
}

TEST_F(FilePlacementTest, TemporaryFileGoesUnlessKept) {
  std::string dropped;
  {
    const TTemporaryFile temporary(FFile);
    dropped = temporary.Name();
    EXPECT_TRUE(std::filesystem::exists(dropped));
    EXPECT_EQ(std::filesystem::file_size(dropped), 0u);
  }
  EXPECT_FALSE(std::filesystem::exists(dropped));
  std::string kept;
  {
    TTemporaryFile temporary(FFile);
    kept = temporary.Name();
    temporary.Keep();
  }
  EXPECT_TRUE(std::filesystem::exists(kept));
}

TEST_F(FilePlacementTest, LeftOverIsRemovedOnlyWhenNoRunHoldsIt) {
  std::string left;
  {
    TTemporaryFile ofKilledRun(FFile);  // once its object is gone, nobody holds it
    ofKilledRun.Keep();
    left = ofKilledRun.Name();
    const TTemporaryFile held(FFile);
    EXPECT_FALSE(RemoveLeftOver(held.Name()));
    EXPECT_TRUE(std::filesystem::exists(held.Name()));
  }
  EXPECT_TRUE(RemoveLeftOver(left));
  EXPECT_FALSE(std::filesystem::exists(left));
  const std::string folder = FDir / "z1/0/0/.x.sdb.quillrepair-AAAAAA";
  std::filesystem::create_directory(folder);
  EXPECT_FALSE(RemoveLeftOver(folder));
  EXPECT_FALSE(RemoveLeftOver(FDir / "z1/0/0/.gone.sdb.quillrepair-AAAAAA"));
}

TEST_F(FilePlacementTest, OriginalIsKeptUnderAFreeBadName) {
  FDir.Write("z1/0/0/1.2.sdb.bad", "an older bad file");
  EXPECT_EQ(KeepAsBad(FFile, StateOf(FFile)), FFile + ".1.bad");
  EXPECT_EQ(InodeOfPath(FFile + ".1.bad"), InodeOfPath(FFile));
  EXPECT_EQ(ReadFileText(FDir / "z1/0/0/1.2.sdb.bad"), "an older bad file");
  // A run killed after the link left it: the same name is taken again.
  EXPECT_EQ(KeepAsBad(FFile, StateOf(FFile)), FFile + ".1.bad");
  EXPECT_FALSE(std::filesystem::exists(FFile + ".2.bad"));
}

TEST_F(FilePlacementTest, RepairedFileTakesThePlaceAndTheBadNameKeepsTheOriginal) {
  std::string bad;
  std::string name;
  {
    TTemporaryFile temporary(FFile);
    name = temporary.Name();
    FDir.Write(std::filesystem::relative(name, FDir.Path()).string(), "repaired");
    const TFileStatus checked = StateOf(FFile);
    bad = KeepAsBad(FFile, checked);
    EXPECT_EQ(PutInPlace(temporary, FFile, checked), TPlacement::Exchanged);
  }
  EXPECT_EQ(ReadFileText(FFile), "repaired");
  EXPECT_EQ(ReadFileText(bad), "original");
  EXPECT_FALSE(std::filesystem::exists(name));
}

// A program puts a new version in place by a rename after the repair checked the file:
// before the original is kept as ".bad", or after. The new version stays, and no ".bad"
// name is left to it.
TEST_F(FilePlacementTest, VersionPutInPlaceAfterTheCheckStays) {
  const TFileStatus checked = StateOf(FFile);
  ReplaceByRename("newer");
  EXPECT_EQ(KeepAsBad(FFile, checked), "");
  EXPECT_EQ(Folder(), std::set<std::string>{"1.2.sdb"});

  const TFileStatus newer = StateOf(FFile);
  {
    TTemporaryFile temporary(FFile);
    FDir.Write(std::filesystem::relative(temporary.Name(), FDir.Path()).string(), "repaired");
    EXPECT_EQ(KeepAsBad(FFile, newer), FFile + ".bad");
    ReplaceByRename("newest");
    EXPECT_EQ(PutInPlace(temporary, FFile, newer), TPlacement::Changed);
    EXPECT_EQ(ReadFileText(temporary.Name()), "repaired");
  }
  EXPECT_EQ(ReadFileText(FFile), "newest");
  EXPECT_EQ(ReadFileText(FFile + ".bad"), "newer");
  EXPECT_EQ(Folder(), (std::set<std::string>{"1.2.sdb", "1.2.sdb.bad"}));
}

TEST_F(FilePlacementTest, FileIsWrittenWholeOrLeftAsItWas) {
  const std::string report = FDir.Write("report.csv", "old");
  WriteFileWhole(report, "File,Key,Reason\n", kReportMark);
  EXPECT_EQ(ReadFileText(report), "File,Key,Reason\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FDir.Path()), {}),
            2);  // z1 and the report
  EXPECT_THROW(WriteFileWhole(FDir / "no/such/folder/report.csv", "x", kReportMark), EInOutError);
}

// A link is kept and the file it leads to written; a named pipe is written through,
// never replaced by a file of that name.
TEST_F(FilePlacementTest, WritesThroughALinkAndIntoANamedPipe) {
  const std::string real = FDir.Write("real.csv", "old");
  const std::string link = FDir / "link.csv";
  std::filesystem::create_symlink("real.csv", link);
  WriteFileWhole(link, "new", kReportMark);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadFileText(real), "new");

  const std::string pipe = FDir / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::string read;
  std::thread reader([&] { read = ReadFileText(pipe); });
  WriteFileWhole(pipe, "through", kReportMark);
  reader.join();
  EXPECT_EQ(read, "through");
  EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}

// The report is checked where it will be written: a device as it is, a file through a
// link in the folder the link leads to.
TEST(RepairReport, IsCheckedWritableWhereItIsWritten) {
  if (!RunsUnprivileged()) return;
  EXPECT_NO_THROW(TRecordReport::CheckWritable("/dev/null"));
  TempDir dir;
  const std::string closed = dir / "closed";
  std::filesystem::create_directory(closed);
  std::filesystem::create_symlink(closed + "/report.csv", dir / "link.csv");
  chmod(closed.c_str(), 0555);
  EXPECT_THROW(TRecordReport::CheckWritable(dir / "link.csv"), EInOutError);
  chmod(closed.c_str(), 0755);
}

// As root the case is made in a folder open to all, with a file of root's that the
// kernel's protected_hardlinks keeps others from linking, and then runs as nobody.
TEST(KeepAsBad, CopiesTheOriginalWhereNoLinkMayBeMade) {
  const char* kFolderVariable = "QUILLREPAIR_TEST_NOLINK_DIR";
  if (RunningAsRoot()) {
    const std::string folder = (std::filesystem::temp_directory_path() /
                                ("quillrepair-nolink." + std::to_string(getpid())))
                                   .string();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::all);
    std::ofstream(folder + "/1.2.sdb") << "original";
    setenv(kFolderVariable, folder.c_str(), 1);
    const bool ranHere = RunsUnprivileged();
    std::filesystem::remove_all(folder);
    if (!ranHere) return;
  }
  const char* folder = std::getenv(kFolderVariable);
  if (folder == nullptr) GTEST_SKIP() << "needs root to make a file the run may not link";
  const std::string file = std::string(folder) + "/1.2.sdb";
  EXPECT_EQ(KeepAsBad(file, StateOf(file)), file + ".bad");
  EXPECT_EQ(ReadFileText(file + ".bad"), "original");
  EXPECT_NE(InodeOfPath(file + ".bad"), InodeOfPath(file));
  EXPECT_EQ(std::filesystem::status(file + ".bad").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read | std::filesystem::perms::others_read);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);
}

struct TPageCase {
  const char* Name;
  std::string MetaStart;  // the file's first bytes; empty: a real database with PageSize
  uint32_t PageSize;
  uint32_t Expected;
};

std::string MetaStart(uint32_t AMagic, uint32_t APageSize) {
  std::string bytes(24, '\0');
  WriteHostOrder(&bytes[12], AMagic);
  WriteHostOrder(&bytes[20], APageSize);
  return bytes;
}

class PageSizeTest : public ::testing::TestWithParam<TPageCase> {};

TEST_P(PageSizeTest, IsReadFromTheMetaPageOr1024) {
  const TPageCase& c = GetParam();
  TempDir dir;
  std::string file = dir / "x.sdb";
  if (c.MetaStart.empty()) {
    dir.Write("x.sdb", "");
    TTileDatabaseWriter writer(file, c.PageSize);
    writer.Finish();
  } else if (c.MetaStart != "missing") {
    dir.Write("x.sdb", c.MetaStart);
  }
  EXPECT_EQ(PageSizeOfFile(file), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PageSizeTest,
    ::testing::Values(
        TPageCase{"Database4096", "", 4096, 4096}, TPageCase{"Database512", "", 512, 512},
        TPageCase{"OtherByteOrder", MetaStart(__builtin_bswap32(0x053162), __builtin_bswap32(8192)),
                  0, 8192},
        TPageCase{"NoBTree", MetaStart(0x061561, 4096), 0, 1024},
        TPageCase{"ImplausibleSize", MetaStart(0x053162, 3000), 0, 1024},
        TPageCase{"TooShort", "short", 0, 1024}, TPageCase{"Missing", "missing", 0, 1024}),
    TCaseName());

}  // namespace
