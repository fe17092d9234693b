/*
 * Checks line input, line output, the texts of I/O errors and the hex conversions. Readers and
 * writers are built on a standard descriptor and then pointed at a file with Open, so each test
 * works on files of its own TempDir or on a device. Failures are compared as text made of the
 * exception's class and message. The decoding tests reuse one TByteBuffer, in which Size, not
 * Capacity, tells how many bytes the last text gave.
 */
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>

#include "ScrubTestSupport.h"
#include "u_InOut.h"

namespace {

// Reads every line of AText with reads of ABlockSize bytes, as the main loop does.
std::vector<std::string> ReadAll(const TempDir& ADir, const std::string& AText, size_t ABlockSize) {
  const std::string path = ADir.Write("lines.txt", AText);
  TInputReader reader(STDIN_FILENO, ABlockSize);
  reader.Open(path);
  std::vector<std::string> lines;
  while (!reader.IsEof()) lines.emplace_back(reader.ReadLine());
  EXPECT_EQ(reader.ReadLine(), "");  // past the end: empty, no error
  reader.Close();
  return lines;
}

// Every text is read with six block sizes, so that line ends fall on different places in a block.
// With blocks of one byte, for example, the two characters of "\r\n" always arrive in separate
// reads.
TEST(InputReader, SplitsAndTrimsLinesWhateverTheBlockSize) {
  struct TCase {
    std::string Text;
    std::vector<std::string> Lines;
  };
  const std::string longLine(5000, 'a');
  // A final line end adds no empty line, yet "\n\n" is two empty lines. Spaces and control
  // characters such as \t, \x01 and \x1a are cut from both ends of a line, while a space or a lone
  // \r inside it stays.
  const TCase cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\ntwo\n", {"one", "two"}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"\n\n", {"", ""}},
      {"  0a1b  \n\t00\x01\r\n", {"0a1b", "00"}},
      {" a b \n", {"a b"}},
      {"in\rside\n", {"in\rside"}},
      {"last\x1a", {"last"}},
      {longLine + "\n" + longLine, {longLine, longLine}},
      {"x\n" + longLine + "\r\ny", {"x", longLine, "y"}},
  };
  TempDir dir;
  for (const size_t block : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{64}, kInOutBlockSize}) {
    for (const auto& c : cases) {
      EXPECT_EQ(ReadAll(dir, c.Text, block), c.Lines) << "block " << block << ", text of " << c.Text.size();
    }
  }
}

TEST(InputReader, OpenFailsWithTheMessageOfTheError) {
  TempDir dir;
  TInputReader reader;
  EXPECT_EQ(Outcome([&] { reader.Open(dir / "missing.txt"); }), "[EInOutError] File not found");
  // A name of 300 characters is over the file system's usual limit of 255 and gives ENAMETOOLONG;
  // the next path goes below a regular file and gives ENOTDIR. Both map to the same message.
  EXPECT_EQ(Outcome([&] { reader.Open(dir / std::string(300, 'n')); }), "[EInOutError] Invalid filename");
  EXPECT_EQ(Outcome([&] { reader.Open(dir.Write("file") + "/below"); }), "[EInOutError] Invalid filename");
}

TEST(InputReader, ReadErrorIsAnInOutError) {
  TempDir dir;
  TInputReader reader;
  // Linux lets a directory be opened for reading and fails only the read, so Open succeeds and the
  // error comes from IsEof, which has to read to know whether there is more.
  reader.Open(dir.Path().string());
  EXPECT_EQ(Outcome([&] { reader.IsEof(); }), "[EInOutError] I/O error " + std::to_string(EISDIR));
}

TEST(OutputWriter, WritesLinesOfAnyLength) {
  TempDir dir;
  const std::string path = dir / "out.txt";
  const std::string longLine(100, 'z');
  {
    // With a buffer of 16 bytes, " short\n" (7 bytes) fits, while the line of 100 characters is
    // several times larger than the buffer.
    TOutputWriter writer(STDOUT_FILENO, 16);
    writer.Open(path);
    writer.Write(" ");
    writer.WriteLine("short");
    writer.WriteLine(longLine);
    writer.WriteLine("");
    writer.Close();
  }
  EXPECT_EQ(ReadFileText(path), " short\n" + longLine + "\n\n");
}

TEST(OutputWriter, TruncatesAnExistingFile) {
  TempDir dir;
  const std::string path = dir.Write("out.txt", "old content that is long");
  TOutputWriter writer;
  writer.Open(path);
  writer.WriteLine("new");
  writer.Close();
  EXPECT_EQ(ReadFileText(path), "new\n");
}

TEST(OutputWriter, FullDiskIsReportedByClose) {
  TOutputWriter writer;
  // This device can be opened, but every write to it fails with ENOSPC. The short line waits in
  // the buffer, so the error appears only when Close writes it out.
  writer.Open("/dev/full");
  writer.WriteLine("lost");
  EXPECT_EQ(Outcome([&] { writer.Close(); }), "[EInOutError] Disk full");
}

TEST(InOutErrorMessage, MapsSystemErrors) {
  const std::pair<int, const char*> cases[] = {
      {ENOENT, "File not found"},          {EINVAL, "Invalid filename"},   {ENAMETOOLONG, "Invalid filename"},
      {ENOTDIR, "Invalid filename"},       {EMFILE, "Too many open files"}, {ENFILE, "Too many open files"},
      {EACCES, "File access denied"},      {EPERM, "File access denied"},   {EROFS, "File access denied"},
      {ENOSPC, "Disk full"},               {EDQUOT, "Disk full"},           {EIO, "I/O error 5"},
  };
  for (const auto& [code, message] : cases) EXPECT_EQ(InOutErrorMessage(code), message) << code;
}

// "zz" passes because only an even length above zero is asked for; the digits themselves are
// judged by HexToBuffer.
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
    // Most of these are direct neighbours of the valid ranges: '/' and ':' surround the digits,
    // '@' and 'G' the upper case letters, '`' and 'g' the lower case ones. '\x80' and '\xff' are
    // negative where char is signed, so they would index a table wrongly without a cast to
    // unsigned.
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
  // 291 bytes make 582 characters: 18 vector steps of 32 and three pairs for the table.
  TBytes all(256 + 35);
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint8_t>(i * 37 + 11);
  // Overwrites the first 256 bytes with each value once; the pattern of the line before remains
  // only in the last 35.
  for (size_t i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  std::string lower = Hex(all);
  std::string upper = lower;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  TByteBuffer buffer;
  for (const auto& text : {lower, upper}) {
    ASSERT_TRUE(HexToBuffer(text, buffer));
    EXPECT_EQ(TBytes(buffer.Data.get(), buffer.Data.get() + buffer.Size), all);
  }
  const std::string good = lower.substr(0, 70);  // two vector steps and three pairs left over
  for (size_t pos = 0; pos < good.size(); ++pos) {
    // '\xb0' is '0' with the top bit set, which a decoder that ignored that bit would accept.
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
  // Kept to prove that the shorter text is decoded into the same memory. It is not compared after
  // the growth to 5 bytes, which may move the data.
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

}  // namespace
