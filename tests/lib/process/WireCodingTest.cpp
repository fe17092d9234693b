// The payload coding: fields come back as written; a short or lying payload raises.
#include <gtest/gtest.h>

#include "u_Exceptions.h"
#include "u_WireCoding.h"

namespace {

TEST(WireCoding, FieldsComeBackInOrder) {
  // The explicit length of 3 keeps the zero byte inside the text.
  const std::string bytes =
      TWireWriter().Int(-5).Text("").Text(std::string("a\0b", 3)).Int(INT64_MAX).Bytes();
  TWireReader reader(bytes);
  EXPECT_EQ(reader.Int(), -5);
  EXPECT_EQ(reader.Text(), "");
  EXPECT_EQ(reader.Text(), std::string("a\0b", 3));
  EXPECT_EQ(reader.Int(), INT64_MAX);
  // All four fields are used up, so a fifth read must raise.
  EXPECT_THROW(reader.Int(), EStreamError);
}

TEST(WireCoding, BrokenPayloadsRaise) {
  const std::string text = TWireWriter().Text("tile").Bytes();
  // Two payloads are cut short and the third holds only a number, -1, where a text is expected.
  // The braced list keeps its strings alive for the whole loop, so the reference stays valid.
  for (const std::string& broken :
       {text.substr(0, 7), text.substr(0, text.size() - 1), TWireWriter().Int(-1).Bytes()}) {
    TWireReader reader(broken);
    EXPECT_THROW(reader.Text(), EStreamError);
  }
}

}  // namespace
