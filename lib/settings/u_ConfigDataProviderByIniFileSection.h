// TConfigDataProviderByIniFileSection: a read-only node of a settings tree, one section S
// of an ini document. Its values are the section's keys; its children are the sections
// named S + "_" + child name. It holds its parent, and so the root and the document, alive.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "i_ConfigDataProvider.h"
#include "u_ConfigValueConvert.h"
#include "u_MemIniFile.h"

class TConfigDataProviderByIniFileSection
    : public virtual IConfigDataProvider,
      public std::enable_shared_from_this<TConfigDataProviderByIniFileSection> {
 public:
  // Made only by the providers. REQUIRES: AIniFile and AParent are given; AIniFile is kept
  // alive by AParent.
  TConfigDataProviderByIniFileSection(TMemIniFile* AIniFile, std::string ASection,
                                      IConfigDataProviderPtr AParent);

  // Returns a read-only provider over section S_AIdent when it holds a line, else null.
  IConfigDataProviderPtr ReadSubItem(const std::string& AIdent) override;
  // Returns the bytes of the hexadecimal value; empty data when absent, never null.
  IBinaryDataPtr ReadBinary(const std::string& AIdent) override;
  std::string ReadString(const std::string& AIdent, const std::string& ADefault) override;
  int32_t ReadInteger(const std::string& AIdent, int32_t ADefault) override;
  bool ReadBool(const std::string& AIdent, bool ADefault) override;
  TDateTime ReadDate(const std::string& AIdent, TDateTime ADefault) override;
  TDateTime ReadDateTime(const std::string& AIdent, TDateTime ADefault) override;
  double ReadFloat(const std::string& AIdent, double ADefault) override;
  TDateTime ReadTime(const std::string& AIdent, TDateTime ADefault) override;
  // Returns the child names: the sections that start with S + "_" (letter case counts),
  // without that prefix, in file order.
  IStringListStaticPtr ReadSubItemsList() override;
  // Returns the key names of S in file order ("" for a line without '=').
  IStringListStaticPtr ReadValuesList() override;

 protected:
  // Returns the section name of the child AIdent.
  std::string ChildSection(const std::string& AIdent) const { return FSection + "_" + AIdent; }
  // Returns the key's text converted by AConvert; ADefault when absent, empty or unreadable.
  template <typename T>
  T ReadConverted(const std::string& AIdent, T ADefault,
                  bool (*AConvert)(std::string_view, const TFormatSettings&, T&));

  TMemIniFile* FIniFile;
  std::string FSection;
  IConfigDataProviderPtr FParent;
  TFormatSettings FFormatSettings;
};
