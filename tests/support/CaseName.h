// Names the cases of a parameterised test by the Name field of their parameter, so that
// ctest lists "Calls/Help" rather than "Calls/0".
#pragma once

#include <gtest/gtest.h>

#include <string>

struct TCaseName {
  template <typename TCase>
  std::string operator()(const ::testing::TestParamInfo<TCase>& AInfo) const {
    return std::string(AInfo.param.Name);
  }
};
