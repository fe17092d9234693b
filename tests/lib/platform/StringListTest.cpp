/*
 * Builds read-only string lists from plain text, from given strings, from an owned list and from a
 * file, then reads them back through GetCount, GetItem and IndexOf. The cases fix how text is
 * split into lines, how bytes are decoded and which case rule a lookup follows.
 */
#include <gtest/gtest.h>

#include "TempDir.h"
#include "u_Exceptions.h"
#include "u_StringListStatic.h"

namespace {

std::vector<std::string> Items(const IStringListStatic& AList) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < AList.GetCount(); ++i) out.push_back(AList.GetItem(i));
  return out;
}

// A break at the very end adds no empty item, but two in a row do. The last case passes its length
// of 7, since the literal alone would end at the zero byte; the list itself stops there and drops
// c and d.
TEST(StringListStatic, PlainTextSplitsAtEveryKindOfLineBreak) {
  const struct {
    std::string Text;
    std::vector<std::string> Expected;
  } cases[] = {
      {"a\r\nb\n\nc\r", {"a", "b", "", "c"}},
      {"", {}},
      {"one", {"one"}},
      {"x\ry\n", {"x", "y"}},
      {std::string("a\nb\0c\nd", 7), {"a", "b"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Items(*TStringListStatic::CreateByPlainText(c.Text)), c.Expected) << c.Text;
  }
}

// Lists ignore case unless CaseSensitive is set. The sorted list is filled in order by hand before
// Sorted is turned on.
TEST(StringListStatic, IndexOfFollowsTheListsCaseRule) {
  EXPECT_EQ(TStringListStatic::CreateByStrings({"x", "abc"})->IndexOf("ABC"), 1);
  TStringList sensitive;
  sensitive.Items = {"abc"};
  sensitive.CaseSensitive = true;
  EXPECT_EQ(TStringListStatic::CreateByStrings(sensitive)->IndexOf("ABC"), -1);
  TStringList sorted;
  sorted.Items = {"a", "b", "c", "d"};
  sorted.Sorted = true;
  EXPECT_EQ(TStringListStatic::CreateByStrings(sorted)->IndexOf("C"), 2);
  EXPECT_EQ(TStringListStatic::CreateByStrings(sorted)->IndexOf("e"), -1);
}

TEST(StringListStatic, GetItemOutOfRangeRaisesIndexError) {
  const auto list = TStringListStatic::CreateByStrings({"a"});
  // The nearest index outside each end of a list of one item.
  for (const int32_t index : {-1, 1}) {
    try {
      list->GetItem(index);
      // Unlike FAIL, this does not return, so the second index is still tried.
      ADD_FAILURE() << index;
    } catch (const EStringListError& e) {
      EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(index) + ")");
    }
  }
}

TEST(StringListStatic, CreateWithOwnTakesTheList) {
  auto list = std::make_unique<TStringList>();
  list->Items = {"q"};
  const auto owned = TStringListStatic::CreateWithOwn(list);
  // The pointer is passed without std::move and still comes back empty, so the caller must not use
  // it afterwards.
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(owned->GetItem(0), "q");
}

TEST(StringListStatic, CreateFromFileDecodesByMarkAndSwallowsMissingFile) {
  TempDir dir;
  EXPECT_EQ(TStringListStatic::CreateFromFile(dir / "missing.sql")->GetCount(), 0);
  const struct {
    std::string Bytes;
    std::vector<std::string> Expected;
  } cases[] = {
      {"\xEF\xBB\xBFone\r\ntwo", {"one", "two"}},
      {std::string("\xFF\xFEo\0k\0\n\0z\0", 10), {"ok", "z"}},
      {std::string("\xFE\xFF\0o\0k", 6), {"ok"}},
      {"caf\xE9", {"caf\xC3\xA9"}},  // Windows-1252 without a mark
  };
  for (const auto& c : cases) {
    const std::string path = dir.Write("list.txt", c.Bytes);
    EXPECT_EQ(Items(*TStringListStatic::CreateFromFile(path)), c.Expected);
  }
}

}  // namespace
