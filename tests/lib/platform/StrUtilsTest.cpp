/*
 * Checks case mapping, trimming, caseless comparison and UTF-8 to UTF-16 conversion, with letters
 * outside ASCII among the inputs.
 */
#include <gtest/gtest.h>

#include "u_StrUtils.h"

namespace {

TEST(StrUtils, LowerCaseMapsNonAsciiLetters) {
  EXPECT_EQ(LowerCase("C:/CACHE/Ärger/ÉTÉ/ΣΩ"), "c:/cache/ärger/été/σω");
  EXPECT_EQ(LowerCaseAscii("ÄB"), "Äb");
}

TEST(StrUtils, TrimRemovesControlCharactersAndBlanks) {
  EXPECT_EQ(Trim(" \t\r\n a b \x01"), "a b");
  EXPECT_EQ(Trim("   "), "");
}

TEST(StrUtils, CompareTextIgnoresCase) {
  EXPECT_TRUE(SameText("MainInfo", "maininfo"));
  EXPECT_TRUE(SameText("ÄRGER", "ärger"));
  EXPECT_LT(CompareText("a", "B"), 0);
}

TEST(StrUtils, Utf16RoundTripKeepsSupplementaryCharacters) {
  const std::string text = "z\xF0\x9F\x97\xBA\xC3\xA9";  // z, a map emoji, é
  const std::u16string units = Utf8ToUtf16(text);
  // z and é take one unit each and the emoji a surrogate pair: 1 + 1 + 2 = 4.
  EXPECT_EQ(units.size(), 4u);
  EXPECT_EQ(Utf16ToUtf8(units), text);
  // A surrogate without its partner becomes U+FFFD.
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

}  // namespace
