// The settings tree over real ini files: sub-items, reads and writes of every kind, the
// root's refusals, and the single save when the tree's last provider is released.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <vector>

#include "TempDir.h"
#include "Unprivileged.h"
#include "u_BinaryDataByMemStream.h"
#include "u_ConfigDataProviderByIniFile.h"
#include "u_ConfigDataWriteProviderByIniFile.h"
#include "u_Exceptions.h"

namespace {

// Exercises the settings providers on an ini file in a temporary folder. A test opens a tree with
// OpenRead or OpenWrite, goes down to sections through sub-items, and compares the values read or
// the whole text of the file. Writes stay in memory until the last provider of a writable tree is
// released, so the resets, the scopes and the lifetimes of temporaries decide when the file
// changes. A tree opened for reading leaves the file alone.
class ConfigDataProviderTest : public ::testing::Test {
 protected:
  // Uses FPath as it is at the time of the call, so a test can point FPath elsewhere before it
  // opens a tree.
  IConfigDataWriteProviderPtr OpenWrite() {
    return std::make_shared<TConfigDataWriteProviderByIniFile>(
        std::make_unique<TMemIniFile>(FPath));
  }
  IConfigDataProviderPtr OpenRead() {
    return std::make_shared<TConfigDataProviderByIniFile>(std::make_unique<TMemIniFile>(FPath));
  }
  void WriteFile(const std::string& AText) { FDir.Write("quillmap.ini", AText); }
  std::string FileText() const { return ReadFileText(FPath); }
  static std::vector<std::string> Items(const IStringListStaticPtr& AList) {
    std::vector<std::string> items;
    for (int32_t i = 0; i < AList->GetCount(); ++i) items.push_back(AList->GetItem(i));
    return items;
  }
  static TDateTime Date(int AYear, int AMonth, int ADay, int AHour = 0, int AMinute = 0,
                        int ASecond = 0) {
    TDateTime value = 0;
    // EXPECT is needed here because the ASSERT macros return without a value, which a function
    // that returns a TDateTime cannot do.
    EXPECT_TRUE(TryEncodeDateTime({AYear, AMonth, ADay, AHour, AMinute, ASecond, 0}, value));
    return value;
  }

  TempDir FDir;
  std::string FPath = FDir / "quillmap.ini";
};

TEST_F(ConfigDataProviderTest, FirstRunWritesTheFileWhenTheLastProviderGoes) {
  IConfigDataWriteProviderPtr root = OpenWrite();
  IConfigDataWriteProviderPtr main = root->WriteSubItem("MainInfo");
  EXPECT_EQ(main->ReadInteger("Height", 480), 480);
  main->WriteInteger("Height", 480);
  main->WriteString("CachePath", "D:\\cache\\");
  main->WriteBool("ShowWithOkStatus", true);
  // The sub-item keeps the tree alive, so releasing the root saves nothing yet and the values can
  // still be read through main. The save comes with main.reset().
  root.reset();
  EXPECT_FALSE(std::filesystem::exists(FPath)) << "saved before the last release";
  EXPECT_EQ(main->ReadString("CachePath", ""), "D:\\cache\\");
  main.reset();
  EXPECT_EQ(FileText(),
            "[MainInfo]\r\nHeight=480\r\nCachePath=D:\\cache\\\r\nShowWithOkStatus=1\r\n\r\n");
}

TEST_F(ConfigDataProviderTest, EveryKindOfValueSurvivesAFileRoundTrip) {
  const uint8_t bytes[] = {0x0A, 0x1B, 0x00, 0xFF};
  {
    // The root is a temporary that goes away at the end of this line. From then on s holds the
    // tree, and the closing brace of the block triggers the save.
    IConfigDataWriteProviderPtr s = OpenWrite()->WriteSubItem("S");
    s->WriteString("Str", "text with = and ;");
    s->WriteInteger("Int", -5);
    s->WriteBool("Yes", true);
    s->WriteBool("No", false);
    // One moment goes through three writers, and each keeps its own part: the day, the time of
    // day, or both. The Midnight entry shows that WriteDateTime leaves out a time of 00:00:00.
    s->WriteDate("Date", Date(2013, 3, 5, 7, 5, 9));
    s->WriteTime("Time", Date(2013, 3, 5, 7, 5, 9));
    s->WriteDateTime("Stamp", Date(2013, 3, 5, 7, 5, 9));
    s->WriteDateTime("Midnight", Date(2013, 3, 5));
    // The sum is not exactly 0.3 in binary and needs 17 digits to be read back as the same number,
    // so a writer that rounds would fail here.
    s->WriteFloat("Float", 0.1 + 0.2);
    s->WriteBinary("Bin", TBinaryDataByMemStream::CreateFromMem(4, bytes));
    s->WriteBinary("Empty", TBinaryDataByMemStream::CreateFromMem(0, nullptr));
    // Child gets no value of its own, so the file has no [S_Child] section, only the one named by
    // the full path.
    s->WriteSubItem("Child")->WriteSubItem("Leaf")->WriteInteger("Deep", 7);
  }
  const std::string saved = FileText();
  EXPECT_EQ(saved,
            "[S]\r\nStr=text with = and ;\r\nInt=-5\r\nYes=1\r\nNo=0\r\nDate=05.03.2013\r\n"
            "Time=07:05:09\r\nStamp=05.03.2013 07:05:09\r\nMidnight=05.03.2013\r\n"
            "Float=0.30000000000000004\r\nBin=0A1B00FF\r\nEmpty=\r\n\r\n"
            "[S_Child_Leaf]\r\nDeep=7\r\n\r\n");

  IConfigDataProviderPtr root = OpenRead();
  // Sections and keys are found whatever their case: "s" opens [S], and "STR" below reads Str.
  IConfigDataProviderPtr s = root->ReadSubItem("s");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->ReadString("STR", ""), "text with = and ;");
  EXPECT_EQ(s->ReadInteger("Int", 0), -5);
  EXPECT_TRUE(s->ReadBool("Yes", false));
  EXPECT_FALSE(s->ReadBool("No", true));
  EXPECT_EQ(s->ReadDate("Date", 0), Date(2013, 3, 5));
  // A time without a date lies on 30.12.1899, day zero of TDateTime, so the value is just a
  // fraction of a day.
  EXPECT_DOUBLE_EQ(s->ReadTime("Time", 0), Date(1899, 12, 30, 7, 5, 9));
  EXPECT_DOUBLE_EQ(s->ReadDateTime("Stamp", 0), Date(2013, 3, 5, 7, 5, 9));
  EXPECT_EQ(s->ReadDateTime("Midnight", 0), Date(2013, 3, 5));
  EXPECT_EQ(s->ReadFloat("Float", 0), 0.1 + 0.2);
  const IBinaryDataPtr bin = s->ReadBinary("Bin");
  ASSERT_EQ(bin->GetSize(), 4);
  EXPECT_EQ(std::memcmp(bin->GetBuffer(), bytes, 4), 0);
  EXPECT_EQ(s->ReadBinary("Empty")->GetSize(), 0);
  EXPECT_EQ(s->ReadSubItem("Child"), nullptr);  // [S_Child] has no lines of its own
  // Only the prefix "S_" is cut off, so a deeper section appears under its remaining path and not
  // as a nested item.
  EXPECT_EQ(Items(root->ReadSubItem("S")->ReadSubItemsList()),
            std::vector<std::string>{"Child_Leaf"});
  EXPECT_EQ(s->ReadSubItemsList()->GetCount(), 0);  // "s_" is not the prefix "S_"
  s.reset();
  root.reset();

  OpenWrite().reset();  // saving an unchanged tree gives the same bytes
  EXPECT_EQ(FileText(), saved);
}

TEST_F(ConfigDataProviderTest, ReadingTheRootNeverSaves) {
  WriteFile("[S]\nk = v\n; comment\n");
  // Only the sub-item is held here, so its reset releases the whole tree. The spaces and the
  // comment line in the file would be gone if that saved.
  IConfigDataProviderPtr s = OpenRead()->ReadSubItem("S");
  EXPECT_EQ(s->ReadString("k", ""), "v");
  s.reset();
  EXPECT_EQ(FileText(), "[S]\nk = v\n; comment\n");
  // A writable tree saves on release even when nothing was written. The comment line and the
  // spaces around the equals sign disappear, and the line ends become CRLF.
  OpenWrite().reset();
  EXPECT_EQ(FileText(), "[S]\r\nk=v\r\n\r\n");
}

TEST_F(ConfigDataProviderTest, ChildrenArePrefixedSectionsMatchedByExactCase) {
  WriteFile("[S]\nk=1\n[S_A]\nk=1\n[s_B]\nk=1\n[S_]\nk=1\n[ST]\nk=1\n[S_A_C]\nk=1\n[X]\n");
  IConfigDataProviderPtr root = OpenRead();
  EXPECT_EQ(Items(root->ReadSubItemsList()),
            (std::vector<std::string>{"S", "S_A", "s_B", "S_", "ST", "S_A_C", "X"}));
  EXPECT_EQ(root->ReadSubItem("X"), nullptr);  // a header with nothing under it
  IConfigDataProviderPtr s = root->ReadSubItem("S");
  ASSERT_NE(s, nullptr);
  // [S_A] gives A and [S_A_C] gives A_C. The others drop out: [s_B] differs in case, [S_] leaves
  // an empty name, and [ST] has no underscore after the S.
  EXPECT_EQ(Items(s->ReadSubItemsList()), (std::vector<std::string>{"A", "A_C"}));
  EXPECT_NE(s->ReadSubItem("B"), nullptr);  // the lookup itself ignores case
  EXPECT_NE(s->ReadSubItem("A")->ReadSubItem("c"), nullptr);
  EXPECT_EQ(s->ReadSubItem("Z"), nullptr);
}

TEST_F(ConfigDataProviderTest, ReadSubItemsOfWritableProvidersAreReadOnly) {
  WriteFile("[S]\nk=1\n[S_A]\nk=1\n");
  IConfigDataWriteProviderPtr root = OpenWrite();
  const IConfigDataProviderPtr s = root->ReadSubItem("S");
  ASSERT_NE(s, nullptr);
  // The cast gives null when the object has no write interface, so a caller cannot regain write
  // access from a provider that was handed out for reading.
  EXPECT_EQ(std::dynamic_pointer_cast<IConfigDataWriteProvider>(s), nullptr);
  const IConfigDataProviderPtr a = root->WriteSubItem("S")->ReadSubItem("A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(std::dynamic_pointer_cast<IConfigDataWriteProvider>(a), nullptr);
}

TEST_F(ConfigDataProviderTest, ValueOperationsOnTheWritableRootRaiseNotExpected) {
  WriteFile("[S]\r\nk=1\r\n\r\n");
  IConfigDataWriteProviderPtr root = OpenWrite();
  const IBinaryDataPtr data = TBinaryDataByMemStream::CreateFromMem(0, nullptr);
  // The names identify the failing call in a message. The lambdas capture root by reference and
  // hold no share in it, so the reset after the loop is still the last release and saves the file.
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"DeleteValue", [&] { root->DeleteValue("S"); }},
      {"DeleteValues", [&] { root->DeleteValues(); }},
      {"WriteBinary", [&] { root->WriteBinary("S", data); }},
      {"WriteString", [&] { root->WriteString("S", "x"); }},
      {"WriteInteger", [&] { root->WriteInteger("S", 1); }},
      {"WriteBool", [&] { root->WriteBool("S", true); }},
      {"WriteDate", [&] { root->WriteDate("S", 1); }},
      {"WriteDateTime", [&] { root->WriteDateTime("S", 1); }},
      {"WriteFloat", [&] { root->WriteFloat("S", 1); }},
      {"WriteTime", [&] { root->WriteTime("S", 1); }},
  };
  for (const auto& [name, call] : calls) {
    try {
      call();
      ADD_FAILURE() << name << " raised nothing";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "Not expected") << name;
      // The kind has to be the plain base one. A derived exception with the same text would fail
      // here.
      EXPECT_STREQ(e.KindName(), "Exception") << name;
    }
  }
  root.reset();
  // The file started in the form that a save produces, so the save on release leaves it unchanged,
  // and a difference could only come from one of the refused calls.
  EXPECT_EQ(FileText(), "[S]\r\nk=1\r\n\r\n");
}

TEST_F(ConfigDataProviderTest, TheRootHoldsNoValues) {
  WriteFile("[S]\nk=1\n");
  IConfigDataProviderPtr root = OpenRead();
  // S exists as a section, yet asking the root for it as a value gives the default. ReadBinary
  // takes no default and returns null.
  EXPECT_EQ(root->ReadString("S", "d"), "d");
  EXPECT_EQ(root->ReadInteger("S", 9), 9);
  EXPECT_TRUE(root->ReadBool("S", true));
  EXPECT_EQ(root->ReadDate("S", 2.0), 2.0);
  EXPECT_EQ(root->ReadDateTime("S", 3.0), 3.0);
  EXPECT_EQ(root->ReadFloat("S", 4.5), 4.5);
  EXPECT_EQ(root->ReadTime("S", 0.25), 0.25);
  EXPECT_EQ(root->ReadBinary("S"), nullptr);
  EXPECT_EQ(root->ReadValuesList()->GetCount(), 0);
}

TEST_F(ConfigDataProviderTest, UnreadableValuesGiveTheDefault) {
  // Each text is wrong in one way: a decimal comma, a day that February lacks, hour 25, and a
  // stray letter after a date.
  WriteFile("[S]\nf=1,5\nd=31.02.2013\nt=25:00\ndt=05.03.2013 x\ne=\nb=0AZZ\n");
  IConfigDataProviderPtr s = OpenRead()->ReadSubItem("S");
  for (const char* key : {"f", "e", "missing"}) EXPECT_EQ(s->ReadFloat(key, 4.5), 4.5) << key;
  for (const char* key : {"d", "e", "missing"}) EXPECT_EQ(s->ReadDate(key, 2.0), 2.0) << key;
  for (const char* key : {"t", "e", "missing"}) EXPECT_EQ(s->ReadTime(key, 0.5), 0.5) << key;
  for (const char* key : {"dt", "e", "missing"}) EXPECT_EQ(s->ReadDateTime(key, 3.0), 3.0) << key;
  // For strings an empty value counts as a value, so the default is used only when the key is
  // missing.
  EXPECT_EQ(s->ReadString("e", "d"), "");
  EXPECT_EQ(s->ReadString("missing", "d"), "d");
  const IBinaryDataPtr b = s->ReadBinary("b");
  // Four digits make two bytes. Decoding stops at ZZ, so the second byte is 0 and the first is
  // kept.
  ASSERT_EQ(b->GetSize(), 2);
  EXPECT_EQ(static_cast<const uint8_t*>(b->GetBuffer())[0], 0x0A);
  EXPECT_EQ(static_cast<const uint8_t*>(b->GetBuffer())[1], 0x00);
  EXPECT_EQ(Items(s->ReadValuesList()), (std::vector<std::string>{"f", "d", "t", "dt", "e", "b"}));
}

TEST_F(ConfigDataProviderTest, DeletingSubItemsKeepsTheirChildren) {
  WriteFile("[S]\nk=1\nj=2\n[S_A]\nk=1\n[S_A_B]\nk=1\n[A]\nk=1\n[A_B]\nk=1\n");
  {
    IConfigDataWriteProviderPtr root = OpenWrite();
    IConfigDataWriteProviderPtr s = root->WriteSubItem("S");
    // Removes [S_A] although the case differs. [S_A_B] stays and is still reachable further down
    // through WriteSubItem("A"), which works without a section of that name.
    s->DeleteSubItem("a");
    s->DeleteValue("K");
    s->DeleteValue("missing");
    EXPECT_EQ(Items(s->ReadValuesList()), std::vector<std::string>{"j"});
    root->DeleteSubItem("A");
    // Takes the last value out of [S_A_B], and a section without values is absent from the saved
    // text.
    root->WriteSubItem("S")->WriteSubItem("A")->WriteSubItem("B")->DeleteValues();
  }
  EXPECT_EQ(FileText(), "[S]\r\nj=2\r\n\r\n[A_B]\r\nk=1\r\n\r\n");
}

TEST_F(ConfigDataProviderTest, WriteBinaryNeedsData) {
  IConfigDataWriteProviderPtr s = OpenWrite()->WriteSubItem("S");
  // Only a null pointer is refused. Data of size zero is valid and is written as an empty value,
  // as the round trip test shows.
  EXPECT_THROW(s->WriteBinary("b", nullptr), EAssertionFailed);
}

TEST_F(ConfigDataProviderTest, FailedSaveOnReleaseRaisesNothing) {
  // The folder of the file cannot exist: its parent is a regular file.
  FPath = FDir.Write("afile") + "/quillmap.ini";
  IConfigDataWriteProviderPtr root = OpenWrite();
  root->WriteSubItem("S")->WriteInteger("k", 1);
  // The sub-item above was a temporary and is already gone, so the failing save runs inside this
  // reset.
  EXPECT_NO_THROW(root.reset());
}

TEST_F(ConfigDataProviderTest, AFailedSaveIsToldToTheSaveErrorHandler) {
  std::vector<TCaughtError> told;
  // Captures by reference, so the later change of FPath reaches the second call, and both trees
  // report to the same list.
  const auto open = [&] {
    return std::make_shared<TConfigDataWriteProviderByIniFile>(
        std::make_unique<TMemIniFile>(FPath),
        [&](const TCaughtError& AError, bool) { told.push_back(AError); });
  };
  // The providers here are temporaries that die at the end of the statement, so the save is over
  // before the next line looks at its outcome.
  open()->WriteSubItem("S")->WriteInteger("k", 1);
  EXPECT_TRUE(told.empty());
  EXPECT_EQ(FileText(), "[S]\r\nk=1\r\n\r\n");

  FPath = FDir.Write("afile") + "/quillmap.ini";
  open()->WriteSubItem("S")->WriteInteger("k", 1);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].Kind, "EWriteError");
  // Compares the beginning only, since the text after the file name is the system's reason for the
  // failure.
  EXPECT_EQ(told[0].Message.rfind("Cannot create file \"" + FPath + "\". ", 0), 0u)
      << told[0].Message;
}

TEST_F(ConfigDataProviderTest, ReadOnlyFileIsLeftWholeOnRelease) {
  // A privileged user could write the file in spite of mode 0444, and the save would succeed.
  if (!RunsUnprivileged()) return;
  WriteFile("[S]\nk=old\n");
  chmod(FPath.c_str(), 0444);
  IConfigDataWriteProviderPtr root = OpenWrite();
  root->WriteSubItem("S")->WriteString("k", "new");
  EXPECT_NO_THROW(root.reset());
  // The old line ends are still there too, so the failed save neither emptied the file nor rewrote
  // part of it.
  EXPECT_EQ(FileText(), "[S]\nk=old\n");
}

}  // namespace
