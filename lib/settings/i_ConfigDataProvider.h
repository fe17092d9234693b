// IConfigDataProvider: read access to one node of a settings tree. A node (sub-item) holds
// named values and named child nodes; every read returns its default when the value is
// absent or cannot be converted. Providers of one tree share one document and are used
// from one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "i_BinaryData.h"
#include "i_StringListStatic.h"
#include "u_DateTime.h"

class IConfigDataProvider;
using IConfigDataProviderPtr = std::shared_ptr<IConfigDataProvider>;

class IConfigDataProvider {
 public:
  virtual ~IConfigDataProvider() = default;
  // Returns a read-only provider over the child AIdent, or null when it does not exist.
  virtual IConfigDataProviderPtr ReadSubItem(const std::string& AIdent) = 0;
  // Returns the bytes stored under AIdent (empty data when absent); null at the root.
  virtual IBinaryDataPtr ReadBinary(const std::string& AIdent) = 0;
  // Returns the stored text, or ADefault when AIdent is absent.
  virtual std::string ReadString(const std::string& AIdent, const std::string& ADefault) = 0;
  virtual int32_t ReadInteger(const std::string& AIdent, int32_t ADefault) = 0;
  virtual bool ReadBool(const std::string& AIdent, bool ADefault) = 0;
  virtual TDateTime ReadDate(const std::string& AIdent, TDateTime ADefault) = 0;
  virtual TDateTime ReadDateTime(const std::string& AIdent, TDateTime ADefault) = 0;
  virtual double ReadFloat(const std::string& AIdent, double ADefault) = 0;
  virtual TDateTime ReadTime(const std::string& AIdent, TDateTime ADefault) = 0;
  // Returns the names of the child nodes, in file order.
  virtual IStringListStaticPtr ReadSubItemsList() = 0;
  // Returns the names of the values, in file order.
  virtual IStringListStaticPtr ReadValuesList() = 0;
};
