/*
 * Opens the sections of an ini document as child nodes and answers value reads with the caller's
 * default. Each child gets a raw pointer to the document and a shared pointer to this object,
 * which keeps the document alive as long as a child is. The object must therefore be owned by a
 * shared_ptr before ReadSubItem is called, or shared_from_this raises.
 */
#include "u_ConfigDataProviderByIniFile.h"

#include "u_ConfigDataProviderByIniFileSection.h"
#include "u_Exceptions.h"
#include "u_StringListStatic.h"

TConfigDataProviderByIniFile::TConfigDataProviderByIniFile(std::unique_ptr<TMemIniFile> AIniFile)
    : FIniFile(std::move(AIniFile)) {
  // Tests the member, as AIniFile is already empty after the move.
  Assert(FIniFile != nullptr, "u_ConfigDataProviderByIniFile", __LINE__);
}

IConfigDataProviderPtr TConfigDataProviderByIniFile::ReadSubItem(const std::string& AIdent) {
  // At the root the name is the whole section name, without a prefix, so "A_B" opens that section
  // directly.
  if (!FIniFile->SectionExists(AIdent)) return nullptr;
  return std::make_shared<TConfigDataProviderByIniFileSection>(FIniFile.get(), AIdent,
                                                               shared_from_this());
}

// Callers must be ready for null here, unlike with a section's ReadBinary.
IBinaryDataPtr TConfigDataProviderByIniFile::ReadBinary(const std::string&) { return nullptr; }

std::string TConfigDataProviderByIniFile::ReadString(const std::string&,
                                                     const std::string& ADefault) {
  return ADefault;
}

int32_t TConfigDataProviderByIniFile::ReadInteger(const std::string&, int32_t ADefault) {
  return ADefault;
}

bool TConfigDataProviderByIniFile::ReadBool(const std::string&, bool ADefault) { return ADefault; }

TDateTime TConfigDataProviderByIniFile::ReadDate(const std::string&, TDateTime ADefault) {
  return ADefault;
}

TDateTime TConfigDataProviderByIniFile::ReadDateTime(const std::string&, TDateTime ADefault) {
  return ADefault;
}

double TConfigDataProviderByIniFile::ReadFloat(const std::string&, double ADefault) {
  return ADefault;
}

TDateTime TConfigDataProviderByIniFile::ReadTime(const std::string&, TDateTime ADefault) {
  return ADefault;
}

IStringListStaticPtr TConfigDataProviderByIniFile::ReadSubItemsList() {
  auto list = std::make_unique<TStringList>();
  // Nested sections such as "A_B" are listed here too, next to "A".
  FIniFile->ReadSections(*list);
  return TStringListStatic::CreateWithOwn(list);
}

IStringListStaticPtr TConfigDataProviderByIniFile::ReadValuesList() {
  auto list = std::make_unique<TStringList>();
  return TStringListStatic::CreateWithOwn(list);
}
