// The ini document: loading from real files in every encoding, lookups, in-place
// replacement, the exact bytes of a save, and the file errors of loading and saving.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "TempDir.h"
#include "Unprivileged.h"
#include "u_Exceptions.h"
#include "u_MemIniFile.h"

namespace {

// Every test gets its own temporary folder, and the documents are built from real files in it, so
// reading the file is tested together with the parsing. Load uses one fixed name: a second Load in
// a test overwrites the file of the first.
class MemIniFileTest : public ::testing::Test {
 protected:
  // Writes ABytes as the settings file and loads it.
  std::unique_ptr<TMemIniFile> Load(const std::string& ABytes) {
    return std::make_unique<TMemIniFile>(FDir.Write("quillmap.ini", ABytes));
  }
  // Returns the document saved as plain text with "|" for every CR LF.
  static std::string Saved(const TMemIniFile& AIni) {
    // A CR or LF that stands alone is copied as it is, so a wrong line end shows up as a
    // difference. "[S]\r\nb=2\r\n\r\n" becomes "[S]|b=2||": header, line, then the empty line that
    // closes the section.
    std::string text = AIni.GetEncodedText(), out;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text.compare(i, 2, "\r\n") == 0) {
        out += '|';
        // Together with the step of the loop this passes both bytes of the pair; without it the LF
        // would be copied after the "|".
        ++i;
      } else {
        out += text[i];
      }
    }
    return out;
  }
  static std::vector<std::string> Sections(const TMemIniFile& AIni) {
    TStringList list;
    AIni.ReadSections(list);
    return list.Items;
  }
  static std::vector<std::string> Keys(const TMemIniFile& AIni, const char* ASection) {
    TStringList list;
    AIni.ReadSection(ASection, list);
    return list.Items;
  }

  TempDir FDir;
};

// One document as it is loaded and as it is saved again without any change in between.
struct TLoadCase {
  const char* Name;
  std::string Bytes;
  std::string Saved;  // "|" stands for CR LF
};

// A save writes the parsed lines, not the loaded bytes, so whatever the parser drops is gone from
// the file. "a = b = c" shows the split: the blanks around the first = go, the value keeps its own
// and gives "a=b = c".
TEST_F(MemIniFileTest, LoadingNormalisesTheDocument) {
  // The NUL case passes its length, 4 + 4 + 1 + 4 = 13 bytes; built from the bare literal, the
  // string would end at the NUL and the case would test nothing.
  const std::vector<TLoadCase> cases = {
      {"empty file", "", ""},
      {"lines before the first section are dropped", "a=1\n[S]\nb=2\n", "[S]|b=2||"},
      {"blanks around keys, values and names go", "  [ S ]  \r\n Key = value \r\n",
       "[S]|Key=value||"},
      {"comments and empty lines go", "[S]\n; note\n\n  ;x=1\nk=v\n", "[S]|k=v||"},
      {"a line without = is kept", "[S]\njust text\n", "[S]|just text||"},
      {"only the first = splits", "[S]\na = b = c\n", "[S]|a=b = c||"},
      {"all line ends", "[S]\ra=1\nb=2\r\nc=3", "[S]|a=1|b=2|c=3||"},
      {"empty section is kept", "[A]\n[B]\nx=1\n", "[A]||[B]|x=1||"},
      {"duplicate sections stay apart", "[A]\nx=1\n[a]\nx=2\n", "[A]|x=1||[a]|x=2||"},
      {"a NUL ends the text", std::string("[S]\nx=1\n\0y=2\n", 13), "[S]|x=1||"},
      {"unterminated header is a line", "[S]\n[T\n", "[S]|[T||"},
      {"control characters are trimmed", "[S]\n\x01\tk=v\x1F\n", "[S]|k=v||"},
      {"brackets alone name an empty section", "[]\nk=v\n", "[]|k=v||"},
  };
  for (const TLoadCase& c : cases) {
    EXPECT_EQ(Saved(*Load(c.Bytes)), c.Saved) << c.Name;
  }
}

struct TEncodingCase {
  std::string Loaded;
  std::string Value;  // of key k, as UTF-8
  std::string SavedBytes;
};

// The UTF-16 texts carry NUL bytes and so need their sizes: 2 bytes of mark and 7 units make 16
// loaded, 2 and 12 units make 26 saved, as the LF becomes CR LF and the end of the last line and
// the empty line are added.
TEST_F(MemIniFileTest, ByteOrderMarkPicksEncodingAndSaveKeepsIt) {
  const std::vector<TEncodingCase> cases = {
      {"[S]\nk=\xC3\xA9", "\xC3\xA9", "[S]\r\nk=\xC3\xA9\r\n\r\n"},
      {"\xEF\xBB\xBF[S]\nk=\xC3\xA9", "\xC3\xA9", "\xEF\xBB\xBF[S]\r\nk=\xC3\xA9\r\n\r\n"},
      {std::string("\xFF\xFE[\0S\0]\0\n\0k\0=\0\xE9\0", 16), "\xC3\xA9",
       std::string("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0\xE9\0\r\0\n\0\r\0\n\0", 26)},
      {std::string("\xFE\xFF\0[\0S\0]\0\n\0k\0=\0\xE9", 16), "\xC3\xA9",
       std::string("\xFE\xFF\0[\0S\0]\0\r\0\n\0k\0=\0\xE9\0\r\0\n\0\r\0\n", 26)},
      // Not UTF-8 and no mark: read as Windows-1252, saved as UTF-8 without a mark.
      {"[S]\nk=\xE9\x80", "\xC3\xA9\xE2\x82\xAC", "[S]\r\nk=\xC3\xA9\xE2\x82\xAC\r\n\r\n"},
  };
  for (const TEncodingCase& c : cases) {
    const auto ini = Load(c.Loaded);
    // The value comes back as UTF-8 whatever the file uses: E9 00, 00 E9 and a lone E9 are all
    // read as C3 A9.
    EXPECT_EQ(ini->ReadString("S", "k", "?"), c.Value) << c.SavedBytes;
    EXPECT_EQ(ini->GetEncodedText(), c.SavedBytes);
  }
}

// A byte left over after the last whole UTF-16 unit is dropped. The first text has 17 bytes, so
// its final 0x41 has no partner and the value stays "v"; in the second nothing but the mark
// remains.
TEST_F(MemIniFileTest, OddUtf16AndGarbageLoadWithoutFailing) {
  EXPECT_EQ(Load(std::string("\xFF\xFE[\0S\0]\0\n\0k\0=\0v\0\x41", 17))->ReadString("S", "k", ""),
            "v");
  EXPECT_EQ(Load(std::string("\xFE\xFF\xD8", 3))->GetEncodedText(), "\xFE\xFF");
  std::string garbage;
  // 131 is odd, so the sequence runs through all 256 byte values, 16 times in 4096 bytes, and is
  // the same on every run.
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 131 + 7) % 256);
  EXPECT_NO_THROW(Load(garbage));
  const auto huge = Load("[S]\nk=" + std::string(4 << 20, 'x'));
  EXPECT_EQ(huge->ReadString("S", "k", "").size(), size_t{4} << 20);
}

// The first match wins for sections and for keys. The repeated Height=2 and the whole second
// [MAIN] stay in the document but no lookup reaches them, and "Heigh" shows that a part of a key
// does not match.
TEST_F(MemIniFileTest, LookupsIgnoreCaseAndFindTheFirst) {
  const auto ini = Load("[Main]\nheight=1\nHeight=2\n[MAIN]\nWidth=3\n");
  EXPECT_EQ(ini->ReadString("main", "HEIGHT", "?"), "1");
  EXPECT_EQ(ini->ReadString("Main", "Width", "?"), "?");  // only the first [main] is seen
  EXPECT_EQ(ini->ReadString("Other", "Height", "?"), "?");
  EXPECT_EQ(ini->ReadString("Main", "Heigh", "?"), "?");
  // Letter case is folded beyond ASCII too, in section names and in keys.
  const auto unicode = Load("[ÄRGER]\nÖL=1\n");
  EXPECT_EQ(unicode->ReadString("ärger", "öl", "?"), "1");
}

// A replaced line keeps its place but takes the key as the caller spells it, so height=1 becomes
// HEIGHT=5, while the header stays [Main]. A new key goes to the end of its section and a new
// section to the end of the document; z still lands in [Other], ahead of [New].
TEST_F(MemIniFileTest, WriteReplacesInPlaceOrAppends) {
  const auto ini = Load("[Main]\nheight=1\nx=2\n[Other]\n");
  ini->WriteInteger("MAIN", "HEIGHT", 5);
  ini->WriteString("main", "y", " spaced ");
  ini->WriteString("New", "k", "");
  ini->WriteString("Other", "z", "3");
  EXPECT_EQ(Saved(*ini), "[Main]|HEIGHT=5|x=2|y= spaced ||[Other]|z=3||[New]|k=||");
  // The blanks last as long as the document is in memory or on disk; the next load would trim them
  // off the value.
  EXPECT_EQ(ini->ReadString("Main", "y", "?"), " spaced ");
  EXPECT_EQ(ini->ReadString("New", "k", "?"), "");
}

// Deleting takes the first match and no more. Without k=1 the lookup finds k=2, which the first
// one had hidden, and erasing "a" removes the first [A] with k=2 and j=3 but leaves the later [A]
// with k=4. Names that do not exist change nothing and raise nothing.
TEST_F(MemIniFileTest, DeletingKeysAndSections) {
  const auto ini = Load("[A]\nk=1\nk=2\nj=3\n[B]\nk=1\n[A]\nk=4\n");
  ini->DeleteKey("a", "K");
  ini->DeleteKey("A", "missing");
  ini->DeleteKey("Missing", "k");
  EXPECT_EQ(ini->ReadString("A", "k", "?"), "2");
  ini->EraseSection("a");
  EXPECT_EQ(Saved(*ini), "[B]|k=1||[A]|k=4||");
  ini->EraseSection("none");
  EXPECT_EQ(Sections(*ini), (std::vector<std::string>{"B", "A"}));
}

// The key list has one entry per line of the section: "no equals" and "=x" both give an empty key
// instead of being skipped. [Z] and [z] are listed separately, but SectionExists looks at the
// first of them, which is empty, although the second has q=1.
TEST_F(MemIniFileTest, SectionsAndKeysAreListedInFileOrder) {
  const auto ini = Load("[Z]\n[A]\nb=1\nno equals\n=x\na=2\n[z]\nq=1\n");
  EXPECT_EQ(Sections(*ini), (std::vector<std::string>{"Z", "A", "z"}));
  EXPECT_EQ(Keys(*ini, "a"), (std::vector<std::string>{"b", "", "", "a"}));
  EXPECT_TRUE(Keys(*ini, "missing").empty());
  EXPECT_FALSE(ini->SectionExists("Z"));  // the first [Z] has no lines
  EXPECT_TRUE(ini->SectionExists("A"));
  EXPECT_FALSE(ini->SectionExists("missing"));
}

// Hex needs a 0x or $ prefix, so 1F is no number. A text that is no number, an empty one and one
// beyond 32 bits, such as 99999999999, give the caller's default, just as a missing key does.
TEST_F(MemIniFileTest, IntegersAndBooleans) {
  const auto ini = Load(
      "[S]\nh=0x1F\nd=$1F\nbad=1F\ne=\nbig=99999999999\n"
      "t1=1\nt2=2\nt3=-1\nt4=$10\nf=0\nword=True\n");
  const std::vector<std::pair<const char*, int32_t>> ints = {
      {"h", 31}, {"d", 31}, {"bad", 480}, {"e", 480}, {"big", 480}, {"missing", 480}};
  for (const auto& [key, value] : ints) EXPECT_EQ(ini->ReadInteger("S", key, 480), value) << key;
  // Any integer other than 0 counts as true, also a negative one and hex: $10 is 16.
  for (const char* key : {"t1", "t2", "t3", "t4"})
    EXPECT_TRUE(ini->ReadBool("S", key, false)) << key;
  EXPECT_FALSE(ini->ReadBool("S", "f", true));
  // Both defaults are tried, so that a fixed answer for "True" or for an empty value could not
  // pass.
  for (const bool def : {false, true}) {
    EXPECT_EQ(ini->ReadBool("S", "word", def), def);
    EXPECT_EQ(ini->ReadBool("S", "e", def), def);
  }
  ini->WriteBool("S", "w1", true);
  ini->WriteBool("S", "w0", false);
  ini->WriteInteger("S", "neg", -5);
  EXPECT_EQ(ini->ReadString("S", "w1", ""), "1");
  EXPECT_EQ(ini->ReadString("S", "w0", ""), "0");
  EXPECT_EQ(ini->ReadString("S", "neg", ""), "-5");
}

// Bytes are stored as pairs of hex digits, read in either letter case and written in upper case.
// "0A1" gives one byte, the half pair at its end being dropped.
TEST_F(MemIniFileTest, BinaryValues) {
  const auto ini = Load("[S]\nb=0a1B\nodd=0A1\n");
  TMemoryStream stream;
  EXPECT_EQ(ini->ReadBinaryStream("S", "b", stream), 2);
  ASSERT_EQ(stream.GetSize(), 2);
  EXPECT_EQ(stream.GetMemory()[0], 0x0A);
  EXPECT_EQ(stream.GetMemory()[1], 0x1B);
  EXPECT_EQ(ini->ReadBinaryStream("S", "odd", stream), 1);
  // The stream still holds the byte of the read before; a missing key must empty it, not leave the
  // old content behind.
  EXPECT_EQ(ini->ReadBinaryStream("S", "missing", stream), 0);
  EXPECT_EQ(stream.GetSize(), 0);
  TMemoryStream source;
  source.Write("\xFF\x00\x7F", 3);  // position at the end: the whole stream is written
  ini->WriteBinaryStream("S", "w", source);
  EXPECT_EQ(ini->ReadString("S", "w", ""), "FF007F");
}

// A missing file, or a missing folder on the way to it, is no error: the document starts empty.
// What exists but cannot be read raises, as the next tests show, so that a later save does not
// replace settings nobody has seen.
TEST_F(MemIniFileTest, MissingFileStartsEmpty) {
  for (const std::string& name : {FDir / "none.ini", FDir / "no/such/folder.ini"}) {
    TMemIniFile ini(name);
    EXPECT_TRUE(Sections(ini).empty());
    EXPECT_EQ(ini.GetEncodedText(), "");
  }
}

TEST_F(MemIniFileTest, UnreadableFileRaisesFileError) {
  std::filesystem::create_directory(FDir / "quillmap.ini");  // a folder cannot be read as a file
  // With the temporary folder as current one the file can be named without its path, which lets
  // the whole message be compared.
  CurrentDirGuard cwd(FDir.Path());
  try {
    TMemIniFile ini("quillmap.ini");
    FAIL() << "no error";
  } catch (const EFOpenError& e) {
    EXPECT_STREQ(e.what(), "Cannot open file \"quillmap.ini\". Is a directory");
  }
}

TEST_F(MemIniFileTest, FileWithoutReadRightRaisesFileError) {
  // Root reads a file whatever its mode bits say, so the missing read right would have no effect
  // there.
  if (!RunsUnprivileged()) return;
  const std::string path = FDir.Write("quillmap.ini", "[S]\n");
  chmod(path.c_str(), 0200);
  CurrentDirGuard cwd(FDir.Path());
  try {
    TMemIniFile ini("quillmap.ini");
    FAIL() << "no error";
  } catch (const EFOpenError& e) {
    EXPECT_STREQ(e.what(), "Cannot open file \"quillmap.ini\". Permission denied");
  }
}

// The document was read by the constructor, so the save brings back what was parsed and the
// comment line is lost. The rights are compared because a save that puts a new file in the place
// of the old one has to carry them over.
TEST_F(MemIniFileTest, SaveWritesTheDocumentAndKeepsRights) {
  const std::string path = FDir.Write("quillmap.ini", "[S]\nk = v\n; gone\n");
  chmod(path.c_str(), 0640);
  TMemIniFile ini(path);
  ini.WriteInteger("T", "n", 1);
  ini.UpdateFile();
  EXPECT_EQ(ReadFileText(path), "[S]\r\nk=v\r\n\r\n[T]\r\nn=1\r\n\r\n");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // Counts the entries of the folder: 1 means that no temporary file was left beside the settings
  // file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FDir.Path()),
                          std::filesystem::directory_iterator()),
            1);
}

// The save has to follow the link. A rename onto the name of the link would turn quillmap.ini into
// a file of its own and leave real.ini with k=1.
TEST_F(MemIniFileTest, SaveThroughALinkKeepsTheLink) {
  const std::string target = FDir.Write("real.ini", "[S]\nk=1\n");
  const std::string link = FDir / "quillmap.ini";
  std::filesystem::create_symlink(target, link);
  TMemIniFile ini(link);
  ini.WriteString("S", "k", "2");
  ini.UpdateFile();
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadFileText(target), "[S]\r\nk=2\r\n\r\n");
}

// A settings file that became no regular file, or a link to one, is not replaced by one.
TEST_F(MemIniFileTest, SaveLeavesWhatIsNoRegularFile) {
  // Both documents are made while their names are still free, because the constructor refuses a
  // fifo; the fifo and the link to it appear between load and save.
  TMemIniFile direct(FDir / "fifo");
  TMemIniFile linked(FDir / "quillmap.ini");
  const std::string fifo = FDir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  std::filesystem::create_symlink(fifo, FDir / "quillmap.ini");
  for (TMemIniFile* ini : {&direct, &linked}) {
    SCOPED_TRACE(ini->GetFileName());
    ini->WriteString("S", "k", "v");
    EXPECT_THROW(ini->UpdateFile(), EWriteError);
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    // The 2 entries are the fifo and the link; a third would be a temporary file left by the
    // refused save.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FDir.Path()),
                            std::filesystem::directory_iterator()),
              2);
  }
}

TEST_F(MemIniFileTest, FailedSaveRaisesAndLeavesNoTemporaryFile) {
  TMemIniFile ini(FDir / "quillmap.ini");
  ini.WriteString("S", "k", "v");
  // The file became a folder with content: the rename over it fails.
  FDir.Write("quillmap.ini/inner", "x");
  // The save gets as far as the rename here, so its new file already exists when it fails and must
  // be removed again; the count below would see it.
  EXPECT_THROW(ini.UpdateFile(), EWriteError);
  EXPECT_TRUE(std::filesystem::is_directory(FDir / "quillmap.ini"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FDir.Path()),
                          std::filesystem::directory_iterator()),
            1);
  // A folder that cannot exist: its parent is a file.
  TMemIniFile nowhere(FDir.Write("afile") + "/quillmap.ini");
  // Building the document for this name raised nothing, the path counting as missing; the error
  // comes with the save.
  EXPECT_THROW(nowhere.UpdateFile(), EWriteError);
}

TEST_F(MemIniFileTest, SaveKeepsAReadOnlyFileAndWritesInPlaceInAFolderWithoutRights) {
  if (!RunsUnprivileged()) return;
  const std::string path = FDir.Write("quillmap.ini", "[S]\nk=old\n");
  TMemIniFile ini(path);
  ini.WriteString("S", "k", "new");
  // A rename needs rights on the folder and none on the file it replaces, so it would succeed
  // here. The save has to check the file's own write right to refuse.
  chmod(path.c_str(), 0444);
  EXPECT_THROW(ini.UpdateFile(), EWriteError);
  EXPECT_EQ(ReadFileText(path), "[S]\nk=old\n");

  // The folder takes no new file, the file is writable: it is overwritten in place.
  chmod(path.c_str(), 0640);
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  // Mode 0555 forbids creating and renaming in the folder, but a file in it can still be opened
  // for writing if its own mode allows.
  chmod(FDir.Path().c_str(), 0555);
  EXPECT_NO_THROW(ini.UpdateFile());
  EXPECT_EQ(ReadFileText(path), "[S]\r\nk=new\r\n\r\n");
  struct stat after {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  // The same inode proves that the old file was rewritten and not replaced by a new one.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 0777, 0640u);
  // A shorter document leaves no tail of the longer one.
  ini.EraseSection("S");
  ini.WriteString("T", "a", "1");
  EXPECT_NO_THROW(ini.UpdateFile());
  // The new text has 12 bytes and the one before 14, so without a cut the last 2 bytes would still
  // be there.
  EXPECT_EQ(ReadFileText(path), "[T]\r\na=1\r\n\r\n");
  // Neither the folder nor the file writable: refused, the file stays.
  chmod(path.c_str(), 0444);
  EXPECT_THROW(ini.UpdateFile(), EWriteError);
  EXPECT_EQ(ReadFileText(path), "[T]\r\na=1\r\n\r\n");
  chmod(FDir.Path().c_str(), 0755);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FDir.Path()),
                          std::filesystem::directory_iterator()),
            1);
}

// A folder that may be written but not read takes the rename, but cannot be opened for
// its sync: the save says that the new file is in place all the same.
TEST_F(MemIniFileTest, SaveWhoseFolderCannotBeSyncedSaysTheNewFileIsInPlace) {
  if (!RunsUnprivileged()) return;
  const std::string path = FDir.Write("quillmap.ini", "[S]\nk=old\n");
  TMemIniFile ini(path);
  ini.WriteString("S", "k", "new");
  // Mode 0333 leaves the rights to write and to search, enough to create and rename, but not the
  // right to read that opening the folder needs.
  chmod(FDir.Path().c_str(), 0333);
  try {
    ini.UpdateFile();
    // Not FAIL, which would return at once and leave the folder without its rights.
    ADD_FAILURE() << "no error";
  } catch (const EFolderSyncError& e) {
    EXPECT_EQ(e.Message(), "Cannot sync the folder of file \"" + path +
                               "\". Permission denied; the new file is in place, complete, but "
                               "may not survive a power cut");
  }
  // Reading the file would work without this, but listing the folder for the count needs the read
  // right.
  chmod(FDir.Path().c_str(), 0755);
  EXPECT_EQ(ReadFileText(path), "[S]\r\nk=new\r\n\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FDir.Path()),
                          std::filesystem::directory_iterator()),
            1);
}

// What is not a regular file of sane size is not read, and opening it never blocks.
TEST_F(MemIniFileTest, OnlyARegularFileOfSaneSizeIsRead) {
  // Opening a fifo for reading normally waits for a writer, and /dev/zero never ends, so the kind
  // of file must be known before any reading. The device is reached through a link, which shows
  // that the target is judged and not the link.
  CurrentDirGuard cwd(FDir.Path());
  ASSERT_EQ(mkfifo("fifo.ini", 0644), 0);
  std::filesystem::create_symlink("/dev/zero", "device.ini");
  {
    std::ofstream huge("huge.ini", std::ios::binary);
    huge << "[S]\n";
  }
  // Growing the file fills it with zero bytes, which take no disk space on most file systems.
  std::filesystem::resize_file("huge.ini", kMaxIniFileSize + 1);
  const struct {
    const char* Name;
    std::string Message;
  } cases[] = {
      {"fifo.ini", "Cannot open file \"fifo.ini\". Not a regular file"},
      {"device.ini", "Cannot open file \"device.ini\". Not a regular file"},
      {"huge.ini", "Cannot open file \"huge.ini\". Larger than 16777216 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      TMemIniFile ini(c.Name);
      ADD_FAILURE() << "no error";
    } catch (const EFOpenError& e) {
      EXPECT_EQ(e.what(), c.Message);
    }
  }
  // The limit itself is still allowed: 16777216 bytes load, one more does not. The zeros after
  // "[S]" end the text there.
  std::filesystem::resize_file("huge.ini", kMaxIniFileSize);
  EXPECT_NO_THROW(TMemIniFile("huge.ini"));
}

// A line break, CR or NUL in a stored text would split the file or end it at the next load.
TEST_F(MemIniFileTest, TextsWithLineBreaksAreNotStored) {
  // Stored as it is, the first value would be saved as the two lines k=a and k=evil, and the
  // section "S]\n[T" as two headers.
  const auto ini = Load("[S]\nk=old\n");
  const std::string before = ini->GetEncodedText();
  const struct {
    const char* Name;
    std::string Section, Key, Value;
  } cases[] = {
      {"LF in value", "S", "k", "a\nk=evil"},
      {"CR in value", "S", "k", "a\r[T]"},
      {"NUL in value", "S", "k", std::string("a\0b", 3)},
      {"LF in key", "S", "k\nx", "v"},
      {"LF in section", "S]\n[T", "k", "v"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The three parts are joined for the check, since one bad character anywhere makes the whole
    // unstorable.
    EXPECT_FALSE(IsStorableIniText(c.Section + c.Key + c.Value));
    EXPECT_THROW(ini->WriteString(c.Section, c.Key, c.Value), EConvertError);
    // The refusal must come before any change: k=old is still there, and no section or key was
    // added for the texts that were turned down.
    EXPECT_EQ(ini->GetEncodedText(), before);
  }
  EXPECT_TRUE(IsStorableIniText("tabs\tand blanks and \xC3\xA4 stay"));
}

}  // namespace
