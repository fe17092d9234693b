// TConfigDataProviderByIniFile: the read-only root of a settings tree over an ini document
// that it owns. The root holds no values; its children are the document's sections.
#pragma once

#include <memory>

#include "i_ConfigDataProvider.h"
#include "u_MemIniFile.h"

class TConfigDataProviderByIniFile
    : public virtual IConfigDataProvider,
      public std::enable_shared_from_this<TConfigDataProviderByIniFile> {
 public:
  // Takes ownership of the document. REQUIRES: AIniFile is given.
  explicit TConfigDataProviderByIniFile(std::unique_ptr<TMemIniFile> AIniFile);

  // Returns a read-only provider over section AIdent when it holds a line, else null.
  IConfigDataProviderPtr ReadSubItem(const std::string& AIdent) override;
  // Returns null: the root holds no values.
  IBinaryDataPtr ReadBinary(const std::string& AIdent) override;
  // The value reads return ADefault: the root holds no values.
  std::string ReadString(const std::string& AIdent, const std::string& ADefault) override;
  int32_t ReadInteger(const std::string& AIdent, int32_t ADefault) override;
  bool ReadBool(const std::string& AIdent, bool ADefault) override;
  TDateTime ReadDate(const std::string& AIdent, TDateTime ADefault) override;
  TDateTime ReadDateTime(const std::string& AIdent, TDateTime ADefault) override;
  double ReadFloat(const std::string& AIdent, double ADefault) override;
  TDateTime ReadTime(const std::string& AIdent, TDateTime ADefault) override;
  // Returns every section name, in file order, empty sections included.
  IStringListStaticPtr ReadSubItemsList() override;
  // Returns an empty list.
  IStringListStaticPtr ReadValuesList() override;

 protected:
  std::unique_ptr<TMemIniFile> FIniFile;
};
