// TConfigDataWriteProviderByIniFileSection: a writable node of a settings tree, one
// section S of an ini document. Writes go to the shared document at once; a write to a
// section that does not exist yet appends it to the end of the document.
#pragma once

#include "i_ConfigDataWriteProvider.h"
#include "u_ConfigDataProviderByIniFileSection.h"

class TConfigDataWriteProviderByIniFileSection : public TConfigDataProviderByIniFileSection,
                                                 public IConfigDataWriteProvider {
 public:
  using TConfigDataProviderByIniFileSection::TConfigDataProviderByIniFileSection;

  // Returns a writable provider over section S_AIdent, which need not exist yet.
  IConfigDataWriteProviderPtr WriteSubItem(const std::string& AIdent) override;
  // Erases section S_AIdent; its own children stay.
  void DeleteSubItem(const std::string& AIdent) override;
  void DeleteValue(const std::string& AIdent) override;
  // Erases section S itself; its children stay.
  void DeleteValues() override;
  // Stores two upper-case hexadecimal digits per byte. REQUIRES: AValue is given.
  void WriteBinary(const std::string& AIdent, const IBinaryDataPtr& AValue) override;
  void WriteString(const std::string& AIdent, const std::string& AValue) override;
  void WriteInteger(const std::string& AIdent, int32_t AValue) override;
  // Stores "1" or "0".
  void WriteBool(const std::string& AIdent, bool AValue) override;
  // Stores "dd.MM.yyyy".
  void WriteDate(const std::string& AIdent, TDateTime AValue) override;
  // Stores "dd.MM.yyyy", then " HH:mm:ss" unless the time is midnight.
  void WriteDateTime(const std::string& AIdent, TDateTime AValue) override;
  // Stores the shortest general form that reads back exactly.
  void WriteFloat(const std::string& AIdent, double AValue) override;
  // Stores "HH:mm:ss".
  void WriteTime(const std::string& AIdent, TDateTime AValue) override;
};
