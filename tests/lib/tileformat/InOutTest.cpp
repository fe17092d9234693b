/*
 * Tests line input, line output, the texts of system errors and hexadecimal conversion against
 * real files and devices. Reader cases go through ReadAll, which stores a text in a temporary
 * folder and reads it back with a chosen block size, so one table serves a whole range of block
 * sizes. Writer cases compare the text that reaches the disk and, where replacement matters, the
 * names in the folder before and after Close. Hexadecimal cases decode into one reused buffer, so
 * they also cover what an earlier call leaves in it.
 */
#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "ScrubTestSupport.h"
#include "u_InOut.h"

namespace {

// Reads every line of AText with reads of ABlockSize bytes, as the main loop does; an
// overlong line comes back as "!" followed by the part the reader kept.
std::vector<std::string> ReadAll(const TempDir& ADir, const std::string& AText, size_t ABlockSize,
                                 size_t AMaxLineLength = kMaxLineLength) {
  const std::string path = ADir.Write("lines.txt", AText);
  // The descriptor is only a starting value here; Open then points the reader at the file.
  TInputReader reader(STDIN_FILENO, ABlockSize, AMaxLineLength);
  reader.Open(path);
  std::vector<std::string> lines;
  // IsEof is asked before each line, so a line end that closes the text adds no empty line:
  // "one\ntwo\n" gives two lines, not three.
  while (!reader.IsEof()) {
    // The view does not own its characters, so the line is copied into a string before the next
    // ReadLine. LineTooLong speaks of the line just read and has to be asked in the same round.
    const std::string_view line = reader.ReadLine();
    lines.push_back((reader.LineTooLong() ? "!" : "") + std::string(line));
  }
  EXPECT_EQ(reader.ReadLine(), "");  // past the end: empty, no error
  reader.Close();
  return lines;
}

// The small sizes put a block border inside a CR LF pair, a run of blanks or a line. With 1 each
// character arrives in a read of its own.
const size_t kBlockSizes[] = {1, 2, 3, 7, 64, kInOutBlockSize};

TEST(InputReader, SplitsAndTrimsLinesWhateverTheBlockSize) {
  struct TCase {
    std::string Text;
    std::vector<std::string> Lines;
  };
  // Longer than the block of 64, so the reader has to join the line from many reads, yet within
  // the default limit, as the cases expect it without the "!" mark.
  const std::string longLine(5000, 'a');
  // Blanks and control characters go from both ends of a line but stay inside it: " a b " gives "a
  // b" and "last\x1a" gives "last". A run of CRs can be judged only by what follows it. Three CRs
  // before "b" end "a" and then two empty lines, while 200 CRs before an LF are a single line end,
  // even though that run is longer than most of the block sizes.
  const TCase cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\ntwo\n", {"one", "two"}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"\n\n", {"", ""}},
      {"  0a1b  \n\t00\x01\r\n", {"0a1b", "00"}},
      {" a b \n", {"a b"}},
      {"last\x1a", {"last"}},
      {longLine + "\n" + longLine, {longLine, longLine}},
      {"x\n" + longLine + "\r\ny", {"x", longLine, "y"}},
      // A lone CR ends a line as LF and CR LF do.
      {"in\rside\n", {"in", "side"}},
      {"one\rtwo\r", {"one", "two"}},
      {"a\r\rb", {"a", "", "b"}},
      {"a\r\rb\r\r", {"a", "", "b", ""}},
      // A run of CRs before an LF is one line end with it.
      {"a\r\r\nb\n\rc", {"a", "b", "", "c"}},
      {"a\r\r\r\nb\r\r\n", {"a", "b"}},
      {"\r\r\n\r\r\n", {"", ""}},
      {"a" + std::string(200, '\r') + "\nb", {"a", "b"}},
      {"a" + std::string(3, '\r') + "b", {"a", "", "", "b"}},
      {"lf\ncr lf\r\ncr\r" + longLine + "\r" + longLine, {"lf", "cr lf", "cr", longLine, longLine}},
  };
  TempDir dir;
  for (const size_t block : kBlockSizes) {
    for (const auto& c : cases) {
      EXPECT_EQ(ReadAll(dir, c.Text, block), c.Lines)
          << "block " << block << ", text of " << c.Text.size();
    }
  }
}

// A line over the limit comes back as its first 64 characters after the leading blanks;
// the reader goes on after its end, whichever that is.
TEST(InputReader, SkipsALineOverTheLimitAndKeepsItsStart) {
  const std::string start = std::string(64, 'k');
  const std::string over = start + std::string(137, 'x');  // 201 characters
  // Exactly as long as the limit of 200 passed below, and expected back whole: the limit itself is
  // still allowed, and 201 is the first length over it.
  const std::string atLimit(200, 'y');
  struct TCase {
    std::string Text;
    std::vector<std::string> Lines;
  };
  // In "\t " + over the two blanks are dropped before the 64 characters are counted. The 500 zero
  // characters count as blanks too, so nothing is left to keep and only the mark comes back. The
  // unmarked "next" shows that the too-long state ends with its line.
  const TCase cases[] = {
      {atLimit + "\n", {atLimit}},
      {over + "\nnext\n", {"!" + start, "next"}},
      {"\t " + over + "\r\nnext", {"!" + start, "next"}},
      {over + "\rnext\r\n", {"!" + start, "next"}},
      {"a\n" + over, {"a", "!" + start}},
      {std::string(500, '\0') + "\nnext", {"!", "next"}},
      {over + "\n" + over + "\n", {"!" + start, "!" + start}},
  };
  TempDir dir;
  for (const size_t block : kBlockSizes) {
    for (const auto& c : cases) {
      EXPECT_EQ(ReadAll(dir, c.Text, block, 200), c.Lines)
          << "block " << block << ", text of " << c.Text.size();
    }
  }
}

TEST(InputReader, OpenFailsWithTheMessageOfTheError) {
  TempDir dir;
  TInputReader reader;
  EXPECT_EQ(Outcome([&] { reader.Open(dir / "missing.txt"); }), "[EInOutError] File not found");
  // A name of 300 characters is over the 255 that common file systems allow, which gives
  // ENAMETOOLONG. The path below a plain file further down gives ENOTDIR, and both share one
  // message.
  EXPECT_EQ(Outcome([&] { reader.Open(dir / std::string(300, 'n')); }),
            "[EInOutError] Invalid filename");
  EXPECT_EQ(Outcome([&] { reader.Open(dir.Write("file") + "/below"); }),
            "[EInOutError] Invalid filename");
}

TEST(InputReader, ReadErrorIsAnInOutError) {
  TempDir dir;
  TInputReader reader;
  // Opening a folder for reading succeeds on Linux; only the read fails, with EISDIR. The error
  // therefore comes out of IsEof, which has to read to give its answer.
  reader.Open(dir.Path().string());
  EXPECT_EQ(Outcome([&] { reader.IsEof(); }), "[EInOutError] I/O error " + std::to_string(EISDIR));
}

TEST(OutputWriter, WritesLinesOfAnyLength) {
  TempDir dir;
  const std::string path = dir / "out.txt";
  const std::string longLine(100, 'z');
  {
    // A buffer of 16 bytes is smaller than the line of 100 characters and the hexadecimal line of
    // 40, so both the buffered and the overlong path are taken.
    TOutputWriter writer(STDOUT_FILENO, 16);
    writer.Open(path);
    writer.Write(" ");
    writer.WriteLine("short");
    writer.WriteLine(longLine);
    writer.WriteLine("");
    // WriteHexLine puts one blank before the text and lowers its case, so "00AbCdEf" is expected
    // as " 00abcdef".
    writer.WriteHexLine("00AbCdEf");
    writer.WriteHexLine(std::string(40, 'F'));
    writer.Close();
  }
  EXPECT_EQ(ReadFileText(path),
            " short\n" + longLine + "\n\n 00abcdef\n " + std::string(40, 'f') + "\n");
}

// The order of a directory iterator is unspecified, hence the sort. It also puts "out.txt" before
// longer names that begin with it, so the temporary file is the last name.
std::vector<std::string> FolderNames(const TempDir& ADir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(ADir.Path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The file is replaced only by Close: until then a temporary file beside it, named for
// what it is, takes the text; a writer given up removes it and leaves the file as it was.
TEST(OutputWriter, ReplacesAFileOnlyWhenClosed) {
  for (const bool existed : {false, true}) {
    SCOPED_TRACE(existed ? "existing file" : "new file");
    TempDir dir;
    if (existed) dir.Write("out.txt", "old content that is long");
    // The pass without Close comes first. Had its writer left the temporary file behind, the count
    // of names in the second pass would be one too high.
    for (const bool close : {false, true}) {
      TOutputWriter writer;
      writer.Open(dir / "out.txt");
      writer.WriteLine("new");
      // Without the flush the line could still be in the writer's memory when the temporary file
      // is read below.
      writer.Flush();
      const auto names = FolderNames(dir);
      // The old file and the temporary one make two names, a new file only the temporary one. The
      // assertion also guards names.back() against an empty list.
      ASSERT_EQ(names.size(), existed ? 2u : 1u);
      EXPECT_EQ(names.back().rfind("out.txt.quillscrub-incomplete-", 0), 0u) << names.back();
      EXPECT_EQ(ReadFileText(dir / names.back()), "new\n");
      if (close) writer.Close();
    }
    EXPECT_EQ(FolderNames(dir), std::vector<std::string>{"out.txt"});
    EXPECT_EQ(ReadFileText(dir / "out.txt"), "new\n");
  }
  TempDir dir;
  dir.Write("out.txt", "old");
  {
    TOutputWriter writer;
    writer.Open(dir / "out.txt");
    writer.WriteLine("given up");
  }
  EXPECT_EQ(FolderNames(dir), std::vector<std::string>{"out.txt"});
  EXPECT_EQ(ReadFileText(dir / "out.txt"), "old");
}

TEST(OutputWriter, KeepsTheModeAndReplacesTheTargetOfALink) {
  TempDir dir;
  const std::string target = dir.Write("data/target.txt", "old");
  std::filesystem::permissions(target, std::filesystem::perms(0640));
  // The link's text is relative to the folder of the link, so the writer has to resolve it from
  // there and not from the current folder.
  std::filesystem::create_symlink("data/target.txt", dir / "link.txt");
  TOutputWriter writer;
  writer.Open(dir / "link.txt");
  writer.WriteLine("new");
  writer.Close();
  // A rename onto the link's own name would leave a plain file here and the old text in the
  // target.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.txt"));
  EXPECT_EQ(ReadFileText(target), "new\n");
  EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms(0640));
}

TEST(OutputWriter, WritesADeviceDirectly) {
  TOutputWriter writer;
  writer.Open("/dev/null");
  writer.WriteLine("gone");
  writer.Close();
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

// An output that is not a file of its own ends with a line that db5.3_load refuses when
// the writer is given up.
TEST(OutputWriter, AStreamGivenUpEndsWithTheFailedRunLine) {
  TempDir dir;
  // The leading line end sets the failed-run line on a line of its own even if the output broke
  // off in mid-line. After the complete line "a" it shows as an empty line.
  const std::string failed = "\n" + std::string(kFailedRunLine) + "\n";
  for (const bool close : {false, true}) {
    const int fd = ::open((dir / "stream.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    {
      // Without Open the writer puts its text straight into the given descriptor, so there is no
      // temporary file to drop and what was written stays.
      TOutputWriter writer(fd);
      writer.WriteLine("a");
      if (close) writer.Close();
    }
    ::close(fd);
    EXPECT_EQ(ReadFileText(dir / "stream.txt"), close ? "a\n" : "a\n" + failed);
  }
}

TEST(OutputWriter, TellsTheFileItReplaces) {
  TempDir dir;
  const std::string path = dir.Write("in.txt", "x");
  // A second name for the same file: IsFileOf has to compare the files themselves, as a comparison
  // of paths would miss this one.
  std::filesystem::create_hard_link(path, dir / "hard.txt");
  const int input = ::open(path.c_str(), O_RDONLY);
  const int other = ::open(dir.Write("other.txt").c_str(), O_RDONLY);
  for (const std::string name : {"in.txt", "hard.txt"}) {
    TOutputWriter writer;
    writer.Open(dir / name);
    EXPECT_TRUE(writer.IsFileOf(input)) << name;
    EXPECT_FALSE(writer.IsFileOf(other)) << name;
  }
  // Nothing exists under this name yet, so there is no replaced file that could equal the input.
  TOutputWriter fresh;
  fresh.Open(dir / "new.txt");
  EXPECT_FALSE(fresh.IsFileOf(input));
  TOutputWriter stream(::open(path.c_str(), O_WRONLY | O_APPEND));
  EXPECT_TRUE(stream.IsFileOf(input));
  // Close keeps the destructor from adding the failed-run line to in.txt.
  stream.Close();
  TOutputWriter device;
  device.Open("/dev/null");
  // Reading and writing the same device is no clash, so the answer is false although both sides
  // are /dev/null.
  EXPECT_FALSE(device.IsFileOf(::open("/dev/null", O_RDONLY)));
  ::close(input);
  ::close(other);
}

TEST(OutputWriter, FullDiskIsReportedByClose) {
  TOutputWriter writer;
  writer.Open("/dev/full");
  // On Linux /dev/full refuses writes with ENOSPC. The short line stays in the buffer, so the
  // error first shows when Close writes it out.
  writer.WriteLine("lost");
  EXPECT_EQ(Outcome([&] { writer.Close(); }), "[EInOutError] Disk full");
}

TEST(OutputWriter, OpenFailsWithTheMessageOfTheError) {
  TempDir dir;
  TOutputWriter writer;
  EXPECT_EQ(Outcome([&] { writer.Open(dir / "missing/out.txt"); }), "[EInOutError] File not found");
  EXPECT_EQ(Outcome([&] { writer.Open(dir.Write("file") + "/below"); }),
            "[EInOutError] Invalid filename");
}

TEST(InOutErrorMessage, MapsSystemErrors) {
  // Several codes share one text. EIO stands for a code without a text of its own and is reported
  // by its number, 5 on Linux.
  const std::pair<int, const char*> cases[] = {
      {ENOENT, "File not found"},
      {EINVAL, "Invalid filename"},
      {ENAMETOOLONG, "Invalid filename"},
      {ENOTDIR, "Invalid filename"},
      {EMFILE, "Too many open files"},
      {ENFILE, "Too many open files"},
      {EACCES, "File access denied"},
      {EPERM, "File access denied"},
      {EROFS, "File access denied"},
      {ENOSPC, "Disk full"},
      {EDQUOT, "Disk full"},
      {EIO, "I/O error 5"},
  };
  for (const auto& [code, message] : cases) EXPECT_EQ(InOutErrorMessage(code), message) << code;
}

// Empty and odd lengths are refused, but "zz" passes: telling digits from other characters is left
// to HexToBuffer.
TEST(HexText, IsHexTextLooksAtTheLengthOnly) {
  EXPECT_FALSE(IsHexText(""));
  EXPECT_FALSE(IsHexText("abc"));
  EXPECT_TRUE(IsHexText("ab"));
  EXPECT_TRUE(IsHexText("zz"));
}

TEST(HexText, DecodesBothCasesAndRefusesAnyOtherCharacter) {
  TByteBuffer buffer;
  ASSERT_TRUE(HexToBuffer("0123456789abcdefABCDEF", buffer));
  EXPECT_EQ(TBytes(buffer.Data.get(), buffer.Data.get() + buffer.Size),
            (TBytes{0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0xab, 0xcd, 0xef}));
  const std::string good = "00ff7e80";
  for (size_t pos = 0; pos < good.size(); ++pos) {
    // Most of these are direct neighbours of the valid ranges: '/' and ':' around the digits, '@'
    // and 'G' around the capitals, '`' and 'g' around the small letters. The last two are negative
    // where char is signed, which would spoil a table index taken without a cast.
    for (const char bad : {'g', 'G', ' ', '/', ':', '@', '`', '\0', '\x80', '\xff'}) {
      std::string text = good;
      text[pos] = bad;
      EXPECT_FALSE(HexToBuffer(text, buffer)) << pos << " " << int(bad);
    }
  }
}

// Long texts go through the vector decoder (32 characters a step) and the rest through
// the table; both must decode every byte and refuse a bad character anywhere.
TEST(HexText, DecodesEveryByteValueAtEveryPosition) {
  // 291 bytes make 582 characters, which is 18 steps of 32 and 6 characters over, so both decoders
  // take part.
  TBytes all(256 + 35);
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint8_t>(i * 37 + 11);
  // Overwrites the first 256 bytes with 0 to 255, so each byte value occurs; only the last 35 keep
  // the mixed pattern.
  for (size_t i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  std::string lower = Hex(all);
  std::string upper = lower;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  TByteBuffer buffer;
  for (const auto& text : {lower, upper}) {
    ASSERT_TRUE(HexToBuffer(text, buffer));
    EXPECT_EQ(TBytes(buffer.Data.get(), buffer.Data.get() + buffer.Size), all);
  }
  // A 64-character step, a 32-character step and three pairs left over.
  const std::string good = lower.substr(0, 102);
  // The 102 characters are 64 + 32 + 6, so the bad character visits each lane of both steps and
  // each digit of the rest. '\xb0' is '0' with the top bit set and would pass a decoder that
  // ignores that bit.
  for (size_t pos = 0; pos < good.size(); ++pos) {
    for (const char bad : {'g', 'G', '/', ':', '@', '`', '\0', '\x80', '\xb0', '\xff'}) {
      std::string text = good;
      text[pos] = bad;
      EXPECT_FALSE(HexToBuffer(text, buffer)) << pos << " " << int(bad);
    }
  }
}

TEST(HexText, BufferGrowsToTheSizeNeededAndNeverShrinks) {
  TByteBuffer buffer;
  ASSERT_TRUE(HexToBuffer("00112233", buffer));
  EXPECT_EQ(buffer.Size, 4);
  EXPECT_EQ(buffer.Capacity, 4);
  // The address is kept to show that the shorter text reuses the same memory instead of a new
  // allocation.
  const uint8_t* data = buffer.Data.get();
  ASSERT_TRUE(HexToBuffer("aa", buffer));
  EXPECT_EQ(buffer.Size, 1);
  EXPECT_EQ(buffer.Capacity, 4);
  EXPECT_EQ(buffer.Data.get(), data);
  ASSERT_TRUE(HexToBuffer("0011223344", buffer));
  EXPECT_EQ(buffer.Capacity, 5);
  buffer.Release();
  EXPECT_EQ(buffer.Capacity, 0);
  EXPECT_EQ(buffer.Data, nullptr);
}

TEST(HexText, EncodesInLowerCase) {
  EXPECT_EQ(BytesToHex(TBytes{0x00, 0x9f, 0xab, 0xff}.data(), 4), "009fabff");
  EXPECT_EQ(BytesToHex(nullptr, 0), "");
}

// Every length up to two of the widest steps and some left over.
TEST(HexText, CopiesTextInLowerCase) {
  const std::string upper = "0123456789ABCDEFabcdef";
  for (size_t length = 0; length <= 100; ++length) {
    // A step of 7 through 22 characters meets each of them before it repeats, since 7 and 22 share
    // no factor: the text starts "07Ef".
    std::string text;
    while (text.size() < length) text += upper[(text.size() * 7) % upper.size()];
    std::string expected = text;
    for (char& c : expected) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The '?' filling makes a position that CopyHexLowerCase skips show up in the comparison.
    std::string out(length, '?');
    CopyHexLowerCase(text.data(), length, out.data());
    EXPECT_EQ(out, expected) << length;
  }
}

}  // namespace
