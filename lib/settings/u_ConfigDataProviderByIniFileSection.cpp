/*
 * Reads one section of the ini document as a tree node. The tree is flat in the document: child B
 * of section A is section A_B, and its child C is A_B_C. Text, integers and booleans are read by
 * the document itself, while dates, times and floats pass through ReadConverted. Values are not
 * cached here, so a read sees what a writable provider of the same tree wrote before it.
 */
#include "u_ConfigDataProviderByIniFileSection.h"

#include "u_BinaryDataByMemStream.h"
#include "u_Exceptions.h"
#include "u_StringListStatic.h"

TConfigDataProviderByIniFileSection::TConfigDataProviderByIniFileSection(
    TMemIniFile* AIniFile, std::string ASection, IConfigDataProviderPtr AParent)
    : FIniFile(AIniFile), FSection(std::move(ASection)), FParent(std::move(AParent)) {
  // FIniFile is a plain pointer that only the chain of parents keeps valid, so a missing parent is
  // refused as firmly as a missing document.
  Assert(FIniFile != nullptr && FParent != nullptr, "u_ConfigDataProviderByIniFileSection",
         __LINE__);
}

IConfigDataProviderPtr TConfigDataProviderByIniFileSection::ReadSubItem(const std::string& AIdent) {
  std::string child = ChildSection(AIdent);
  if (!FIniFile->SectionExists(child)) return nullptr;
  // The child holds this node, which holds its own parent, and so on up to the root that owns the
  // document.
  return std::make_shared<TConfigDataProviderByIniFileSection>(FIniFile, std::move(child),
                                                               shared_from_this());
}

IBinaryDataPtr TConfigDataProviderByIniFileSection::ReadBinary(const std::string& AIdent) {
  auto stream = std::make_unique<TMemoryStream>();
  // The stream starts empty, so an absent key gives empty data rather than null.
  FIniFile->ReadBinaryStream(FSection, AIdent, *stream);
  return TBinaryDataByMemStream::CreateWithOwn(std::move(stream));
}

std::string TConfigDataProviderByIniFileSection::ReadString(const std::string& AIdent,
                                                            const std::string& ADefault) {
  return FIniFile->ReadString(FSection, AIdent, ADefault);
}

int32_t TConfigDataProviderByIniFileSection::ReadInteger(const std::string& AIdent,
                                                         int32_t ADefault) {
  return FIniFile->ReadInteger(FSection, AIdent, ADefault);
}

// Defined in this .cpp, so only code here can instantiate it; a call from another source file
// would need the body moved to the header.
template <typename T>
T TConfigDataProviderByIniFileSection::ReadConverted(const std::string& AIdent, T ADefault,
                                                     bool (*AConvert)(std::string_view,
                                                                      const TFormatSettings&, T&)) {
  T value{};
  const std::string text = FIniFile->ReadString(FSection, AIdent, "");
  // Reading with "" as the default makes an absent key and an empty one look alike. The
  // converter's result counts only when it reports success: for a float, "abc" gives ADefault, not
  // the 0 that value began with.
  return !text.empty() && AConvert(text, FFormatSettings, value) ? value : ADefault;
}

bool TConfigDataProviderByIniFileSection::ReadBool(const std::string& AIdent, bool ADefault) {
  return FIniFile->ReadBool(FSection, AIdent, ADefault);
}

TDateTime TConfigDataProviderByIniFileSection::ReadDate(const std::string& AIdent,
                                                        TDateTime ADefault) {
  // The three date and time reads differ only in the converter, which decides what text is
  // accepted.
  return ReadConverted(AIdent, ADefault, TryStrToDate);
}

TDateTime TConfigDataProviderByIniFileSection::ReadDateTime(const std::string& AIdent,
                                                            TDateTime ADefault) {
  return ReadConverted(AIdent, ADefault, TryStrToDateTime);
}

double TConfigDataProviderByIniFileSection::ReadFloat(const std::string& AIdent, double ADefault) {
  return ReadConverted(AIdent, ADefault, TryStrToFloat);
}

TDateTime TConfigDataProviderByIniFileSection::ReadTime(const std::string& AIdent,
                                                        TDateTime ADefault) {
  return ReadConverted(AIdent, ADefault, TryStrToTime);
}

IStringListStaticPtr TConfigDataProviderByIniFileSection::ReadSubItemsList() {
  auto list = std::make_unique<TStringList>();
  // Fetches the names of all the document's sections; the loop below picks out those under this
  // one.
  FIniFile->ReadSections(*list);
  const std::string prefix = FSection + "_";
  std::vector<std::string> children;
  for (const std::string& name : list->Items) {
    // Case-sensitive on purpose, although section lookups ignore case.
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) {
      // For section "A", the names "A", "A_", "AB", "A_B" and "A_B_C" give "B" and "B_C". The size
      // test drops "A_", whose child name would be empty. Deeper descendants are listed too, and
      // ReadSubItem("B_C") opens the same section as going through B.
      children.push_back(name.substr(prefix.size()));
    }
  }
  // Replaces the full list only after the loop has finished walking it.
  list->Items = std::move(children);
  return TStringListStatic::CreateWithOwn(list);
}

IStringListStaticPtr TConfigDataProviderByIniFileSection::ReadValuesList() {
  auto list = std::make_unique<TStringList>();
  FIniFile->ReadSection(FSection, *list);
  return TStringListStatic::CreateWithOwn(list);
}
