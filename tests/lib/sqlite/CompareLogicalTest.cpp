#include <gtest/gtest.h>

#include <string>

#include "SQLite3Handler.h"

namespace {

int Sign(int AValue) { return (AValue > 0) - (AValue < 0); }

int Compare(const std::string& A, const std::string& B) {
  return Sign(
      CompareLogical(static_cast<int>(A.size()), A.data(), static_cast<int>(B.size()), B.data()));
}

struct TLogicalCase {
  std::string A, B;
  int Expected;
};

TEST(CompareLogical, OrdersTextsLogically) {
  const TLogicalCase cases[] = {
      {"z9", "z10", -1},
      {"a2", "a10", -1},
      {"Z1", "z1", -1},  // letter case counts
      {"01", "1", 0},
      {"a01", "a1", 0},
      {"a01b", "a1c", -1},  // equal numbers go on with what follows
      {"x10y", "x010y", 0},
      {"0", "00", -1},
      {"a0b", "a00a", -1},  // equal zero runs: fewer digits first, whatever follows
      {"", "", 0},
      {"", "a", -1},
      {"abc", "abd", -1},
      {"abc", "ab", 1},
      {"1", "a", -1},                                        // a digit sorts before a non-digit
      {"\xC3\xA9", "z", 1},                                  // bytes compare unsigned
      {"12345678901234567890", "12345678901234567891", -1},  // long runs compare exactly
      {"99999999999", "100000000000", -1},
      {std::string("ab\0c", 4), "ab", 0},  // a NUL ends the text
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Compare(c.A, c.B), c.Expected) << "'" << c.A << "' vs '" << c.B << "'";
    EXPECT_EQ(Compare(c.B, c.A), -c.Expected) << "'" << c.B << "' vs '" << c.A << "'";
  }
}

TEST(CompareLogical, AbsentTextIsEmpty) {
  EXPECT_EQ(CompareLogical(0, nullptr, 0, nullptr), 0);
  EXPECT_LT(CompareLogical(0, nullptr, 1, "a"), 0);
  EXPECT_GT(CompareLogical(1, "a", 0, nullptr), 0);
}

}  // namespace
