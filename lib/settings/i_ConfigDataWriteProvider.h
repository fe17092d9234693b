// IConfigDataWriteProvider: read and write access to one node of a settings tree. Changes
// stay in memory, seen at once by every provider of the tree, until the tree's last
// provider is released.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "i_ConfigDataProvider.h"

class IConfigDataWriteProvider;
using IConfigDataWriteProviderPtr = std::shared_ptr<IConfigDataWriteProvider>;

class IConfigDataWriteProvider : public virtual IConfigDataProvider {
 public:
  // Returns a writable provider over the child AIdent, made when first written to.
  virtual IConfigDataWriteProviderPtr WriteSubItem(const std::string& AIdent) = 0;
  // Erases the child AIdent with its values; its own children stay.
  virtual void DeleteSubItem(const std::string& AIdent) = 0;
  virtual void DeleteValue(const std::string& AIdent) = 0;
  // Erases every value of this node; its children stay.
  virtual void DeleteValues() = 0;
  // REQUIRES: AValue is given (it may be empty).
  virtual void WriteBinary(const std::string& AIdent, const IBinaryDataPtr& AValue) = 0;
  virtual void WriteString(const std::string& AIdent, const std::string& AValue) = 0;
  virtual void WriteInteger(const std::string& AIdent, int32_t AValue) = 0;
  virtual void WriteBool(const std::string& AIdent, bool AValue) = 0;
  virtual void WriteDate(const std::string& AIdent, TDateTime AValue) = 0;
  virtual void WriteDateTime(const std::string& AIdent, TDateTime AValue) = 0;
  virtual void WriteFloat(const std::string& AIdent, double AValue) = 0;
  virtual void WriteTime(const std::string& AIdent, TDateTime AValue) = 0;
};
