/*
 * Wraps a filled TStringList so that it can only be counted, read by index and searched. File
 * content is decoded, cut into lines and stored as an unsorted, case-insensitive list, while other
 * factories copy a given list or take it over. The constructor puts an empty list in place of a
 * null one, so the methods use FList unchecked. Lookup goes by the Sorted flag, and nothing here
 * sorts the items.
 */
#include "u_StringListStatic.h"

#include "u_Exceptions.h"
#include "u_FileSystem.h"
#include "u_StrUtils.h"
#include "u_TextEncoding.h"

std::vector<std::string> SplitLines(std::string_view AText) {
  AText = AText.substr(0, AText.find('\0'));
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < AText.size()) {
    const size_t brk = AText.find_first_of("\r\n", start);
    if (brk == std::string_view::npos) {
      lines.emplace_back(AText.substr(start));
      break;
    }
    lines.emplace_back(AText.substr(start, brk - start));
    // CR LF counts as one break: "a\r\n\nb" gives "a", an empty line and "b".
    start =
        brk + ((AText[brk] == '\r' && brk + 1 < AText.size() && AText[brk + 1] == '\n') ? 2 : 1);
  }
  return lines;
}

IStringListStaticPtr TStringListStatic::CreateByStrings(const TStringList& AList) {
  return std::make_shared<TStringListStatic>(std::make_unique<TStringList>(AList));
}

IStringListStaticPtr TStringListStatic::CreateByStrings(const std::vector<std::string>& AItems) {
  auto list = std::make_unique<TStringList>();
  list->Items = AItems;
  return std::make_shared<TStringListStatic>(std::move(list));
}

IStringListStaticPtr TStringListStatic::CreateWithOwn(std::unique_ptr<TStringList>& AList) {
  return std::make_shared<TStringListStatic>(std::move(AList));
}

IStringListStaticPtr TStringListStatic::CreateFromFile(const std::string& AFileName) {
  std::string bytes;
  // Clearing makes a failed read decode as empty text, which has no lines.
  if (!ReadWholeFile(AFileName, bytes)) bytes.clear();
  TTextEncoding found;
  return CreateByPlainText(DecodeText(bytes, found));
}

IStringListStaticPtr TStringListStatic::CreateByPlainText(std::string_view APlainText) {
  return CreateByStrings(SplitLines(APlainText));
}

TStringListStatic::TStringListStatic(std::unique_ptr<TStringList> AList)
    : FList(AList ? std::move(AList) : std::make_unique<TStringList>()) {}

int32_t TStringListStatic::GetCount() const { return static_cast<int32_t>(FList->Items.size()); }

std::string TStringListStatic::GetItem(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= GetCount()) {
    throw EStringListError("List index out of bounds (" + std::to_string(AIndex) + ")");
  }
  return FList->Items[static_cast<size_t>(AIndex)];
}

int TStringListStatic::Compare(const std::string& A, const std::string& B) const {
  return FList->CaseSensitive ? A.compare(B) : CompareText(A, B);
}

int32_t TStringListStatic::IndexOf(const std::string& S) const {
  const auto& items = FList->Items;
  // Binary search for the first item not below S, so among equal items the lowest index is
  // returned. In "a", "b", "b", "c" a search for "b" moves hi to 2, then to 1, then lo to 1, and
  // returns 1. The items must be in the order of this same Compare, or a present item can be
  // missed.
  if (FList->Sorted) {
    size_t lo = 0, hi = items.size();
    while (lo < hi) {
      const size_t mid = lo + (hi - lo) / 2;
      if (Compare(items[mid], S) < 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    return (lo < items.size() && Compare(items[lo], S) == 0) ? static_cast<int32_t>(lo) : -1;
  }
  for (size_t i = 0; i < items.size(); ++i) {
    if (Compare(items[i], S) == 0) return static_cast<int32_t>(i);
  }
  return -1;
}
