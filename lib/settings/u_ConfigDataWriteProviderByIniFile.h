// TConfigDataWriteProviderByIniFile: the writable root of a settings tree over an ini
// document that it owns. It writes the document to its file once, when it is destroyed
// (that is, when the tree's last provider is released); a failed save leaves the old file
// whole, or the new one in place where only the folder's sync failed, and is handed to
// the save-error handler, if one is given. Value
// operations on the root raise "Not expected".
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "i_ConfigDataWriteProvider.h"
#include "u_ConfigDataProviderByIniFile.h"
#include "u_Exceptions.h"

class TConfigDataWriteProviderByIniFile : public TConfigDataProviderByIniFile,
                                          public IConfigDataWriteProvider {
 public:
  // Told the failure of a save, and whether the new file is in place all the same (only
  // its folder's sync failed); it must not raise.
  using TSaveErrorHandler = std::function<void(const TCaughtError& AError, bool AInPlace)>;

  // Takes ownership of the document. REQUIRES: AIniFile is given.
  explicit TConfigDataWriteProviderByIniFile(std::unique_ptr<TMemIniFile> AIniFile,
                                             TSaveErrorHandler AOnSaveError = {});
  ~TConfigDataWriteProviderByIniFile() override;

  // Returns a writable provider over section AIdent, which need not exist yet.
  IConfigDataWriteProviderPtr WriteSubItem(const std::string& AIdent) override;
  // Erases section AIdent; sections AIdent_... stay.
  void DeleteSubItem(const std::string& AIdent) override;
  // The value operations raise Exception "Not expected" and change nothing.
  void DeleteValue(const std::string& AIdent) override;
  void DeleteValues() override;
  void WriteBinary(const std::string& AIdent, const IBinaryDataPtr& AValue) override;
  void WriteString(const std::string& AIdent, const std::string& AValue) override;
  void WriteInteger(const std::string& AIdent, int32_t AValue) override;
  void WriteBool(const std::string& AIdent, bool AValue) override;
  void WriteDate(const std::string& AIdent, TDateTime AValue) override;
  void WriteDateTime(const std::string& AIdent, TDateTime AValue) override;
  void WriteFloat(const std::string& AIdent, double AValue) override;
  void WriteTime(const std::string& AIdent, TDateTime AValue) override;

 private:
  // Hands the exception being handled to the save-error handler, if one is given.
  void ReportSaveError(bool AInPlace) const;

  TSaveErrorHandler FOnSaveError;
};
