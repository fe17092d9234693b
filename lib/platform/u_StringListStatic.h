// TStringList, the mutable list that builders fill, and TStringListStatic, the read-only
// IStringListStatic made from one. Lists compare case-insensitively unless told otherwise.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "i_StringListStatic.h"

struct TStringList {
  std::vector<std::string> Items;
  bool Sorted = false;         // Items are in ascending order of the list's comparison.
  bool CaseSensitive = false;  // false: Unicode case-insensitive comparison.
};

// Returns the lines of a text: cut at CR LF, CR and LF, a trailing break adds no empty
// item, a NUL character ends the text.
std::vector<std::string> SplitLines(std::string_view AText);

class TStringListStatic final : public IStringListStatic {
 public:
  static IStringListStaticPtr CreateByStrings(const TStringList& AList);
  static IStringListStaticPtr CreateByStrings(const std::vector<std::string>& AItems);
  // Takes the list over and leaves AList empty (null).
  static IStringListStaticPtr CreateWithOwn(std::unique_ptr<TStringList>& AList);
  // The lines of the file; a file that cannot be read gives an empty list.
  static IStringListStaticPtr CreateFromFile(const std::string& AFileName);
  static IStringListStaticPtr CreateByPlainText(std::string_view APlainText);

  explicit TStringListStatic(std::unique_ptr<TStringList> AList);
  int32_t GetCount() const override;
  std::string GetItem(int32_t AIndex) const override;
  int32_t IndexOf(const std::string& S) const override;

 private:
  int Compare(const std::string& A, const std::string& B) const;
  std::unique_ptr<TStringList> FList;
};
