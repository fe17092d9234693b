// IStringListStatic: a read-only list of strings, shared by reference count.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class IStringListStatic {
 public:
  virtual ~IStringListStatic() = default;
  virtual int32_t GetCount() const = 0;
  // Raises EStringListError "List index out of bounds (%d)" outside 0 .. GetCount()-1.
  virtual std::string GetItem(int32_t AIndex) const = 0;
  // Returns the index of the first item equal to S by the list's comparison, or -1.
  virtual int32_t IndexOf(const std::string& S) const = 0;
};

using IStringListStaticPtr = std::shared_ptr<IStringListStatic>;
