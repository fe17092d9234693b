// The outcome's words: libdb's codes in db_strerror's words, which the table of the
// programs without libdb repeats.
#include <db.h>
#include <gtest/gtest.h>

#include "u_VerifyOutcome.h"

namespace {

TEST(VerifyOutcome, TheTableOfLibdbCodesSaysWhatLibdbSays) {
  int known = 0;
  for (int code = -30999; code <= -30800; ++code) {
    if (KnownLibdbCodeText(code).empty()) continue;
    ++known;
    EXPECT_EQ(VerifyOutcomeText(vsError, code), OutcomeText({vsError, code})) << code;
  }
  EXPECT_EQ(known, 8);
}

TEST(VerifyOutcome, LibdbNamesTheCodesBeyondTheTable) {
  EXPECT_EQ(OutcomeText({vsError, DB_LOCK_DEADLOCK}),
            "Error: libdb: DB_LOCK_DEADLOCK (-30993): Locker killed to resolve a deadlock");
  EXPECT_EQ(OutcomeText({vsError, -30801}), "Error: libdb: unknown code (-30801)");
  EXPECT_EQ(OutcomeText({vsError, DB_VERIFY_BAD}),
            "Error: libdb: DB_VERIFY_BAD (-30970): Database verification failed");
}

}  // namespace
