// A file written whole through a temporary file beside it: the old file or the whole new
// one under the name at every moment, the old file's bits kept, nothing left beside it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "TempDir.h"
#include "u_FileReplacement.h"
#include "u_FileSystem.h"

namespace {

// Counts the direct entries, a leftover temporary file included; the empty braces make the end
// iterator.
size_t FilesIn(const std::filesystem::path& AFolder) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(AFolder), {}));
}

// Keeps the permission, setuid, setgid and sticky bits and drops the file type. The zeroed struct
// makes the answer 0 when stat fails.
mode_t ModeOf(const std::string& APath) {
  struct stat st {};
  stat(APath.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(FileReplacement, CommitPutsTheNewBytesInPlaceWithTheOldBits) {
  TempDir dir;
  const std::string file = dir.Write("a.ini", "old");
  chmod(file.c_str(), 0640);
  struct stat old {};
  ASSERT_EQ(stat(file.c_str(), &old), 0);
  TFileReplacement replacement;
  // The third argument hands over the old file's bits, here 0640; a null pointer means that there
  // are none to keep.
  ASSERT_EQ(replacement.Create(file, ".~", &old), 0);
  // The temporary name is the full path with the suffix added, so the file lies in the same folder
  // and a rename can put it in place.
  EXPECT_EQ(replacement.TemporaryName().rfind(file + ".~", 0), 0u);
  EXPECT_EQ(ReadFileText(file), "old");
  ASSERT_TRUE(WriteFully(replacement.Fd(), "new"));
  ASSERT_EQ(replacement.Commit(), 0);
  EXPECT_TRUE(replacement.InPlace());
  EXPECT_EQ(ReadFileText(file), "new");
  EXPECT_EQ(ModeOf(file), 0640u);
  EXPECT_EQ(FilesIn(dir.Path()), 1u);
}

TEST(FileReplacement, WithoutCommitTheOldFileStaysAndTheTemporaryGoes) {
  TempDir dir;
  const std::string file = dir.Write("a.ini", "old");
  {
    TFileReplacement replacement;
    ASSERT_EQ(replacement.Create(file, ".~", nullptr), 0);
    ASSERT_TRUE(WriteFully(replacement.Fd(), "half"));
  }
  // The half-written text went to the temporary file, which the replacement removed when its block
  // ended.
  EXPECT_EQ(ReadFileText(file), "old");
  EXPECT_EQ(FilesIn(dir.Path()), 1u);
}

TEST(FileReplacement, ANewFileHasTheBitsTheUmaskLeaves) {
  TempDir dir;
  const std::string file = dir / "new.csv";
  // The umask belongs to the whole process, so it is put back before the first assertion can leave
  // the test. A mask of 027 takes 0666 down to 0640.
  const mode_t mask = umask(027);
  TFileReplacement replacement;
  const int created = replacement.Create(file, ".~", nullptr);
  umask(mask);
  ASSERT_EQ(created, 0);
  ASSERT_EQ(replacement.Commit(), 0);
  EXPECT_EQ(ModeOf(file), 0640u);
}

TEST(FileReplacement, AFolderThatTakesNoFileIsTheError) {
  TempDir dir;
  TFileReplacement replacement;
  // The failure comes back as an errno value, not as an exception.
  EXPECT_EQ(replacement.Create(dir / "no/such/a.ini", ".~", nullptr), ENOENT);
  EXPECT_FALSE(replacement.InPlace());
}

}  // namespace
