// Test helper: an environment variable set (or unset) for the life of an object.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

// Sets an environment variable (or unsets it, for none) for the life of the object.
class TEnvironmentValue {
 public:
  TEnvironmentValue(const char* AName, const std::optional<std::string>& AValue) : FName(AName) {
    if (const char* old = std::getenv(AName)) FOld = old;
    if (AValue) {
      setenv(AName, AValue->c_str(), 1);
    } else {
      unsetenv(AName);
    }
  }
  ~TEnvironmentValue() {
    if (FOld) {
      setenv(FName, FOld->c_str(), 1);
    } else {
      unsetenv(FName);
    }
  }
  TEnvironmentValue(const TEnvironmentValue&) = delete;
  TEnvironmentValue& operator=(const TEnvironmentValue&) = delete;

 private:
  const char* FName;
  std::optional<std::string> FOld;
};
