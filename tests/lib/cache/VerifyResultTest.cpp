// The stored results of every kind, old and new, and their words. The stored values are
// those of the database's column, so they are written out rather than computed.
#include <gtest/gtest.h>

#include <cerrno>

#include "u_VerifyResult.h"

namespace {

TEST(VerifyResult, EachKindHasItsOwnValues) {
  EXPECT_EQ(SystemErrorResult(ENOENT), -2);
  EXPECT_EQ(LibdbResult(ENOENT), -2);  // a system error that libdb passes on
  EXPECT_EQ(LibdbResult(-30970), -30970);
  EXPECT_EQ(BadRecordsResult(1), 1'000'000'001);
  EXPECT_EQ(BadRecordsResult(5'000'000'000), 1'999'999'999);  // counted up to 999,999,999
}

TEST(VerifyResult, EveryStoredValueIsSaidInWords) {
  const struct {
    int32_t Stored;
    const char* Reason;
  } cases[] = {
      {0, ""},
      {-2, "system: ENOENT (2): No such file or directory"},
      {-4000, "system: unknown code (4000)"},
      {-30970, "libdb: DB_VERIFY_BAD (-30970): Database verification failed"},
      {-30986, "libdb: DB_PAGE_NOTFOUND (-30986): Requested page not found"},
      {-30801, "libdb: unknown code (-30801)"},
      {1'000'000'001, "1 bad record"},
      {1'000'000'002, "2 bad records"},
      {2'000'000'006, "the worker ended by SIGABRT (6): Aborted"},
      {2'000'000'000, "the worker ended without an answer"},
      // Plain numbers of an older version, with each reading they may have.
      {2,
       "recorded by an older version as 2: system: ENOENT (2): No such file or directory, "
       "or 2 bad records"},
      {3000, "recorded by an older version as 3000: 3000 bad records"},
      {134,
       "recorded by an older version as 134: 134 bad records, or the worker ended by "
       "SIGABRT (6): Aborted"},
      {255,
       "recorded by an older version as 255: 255 bad records, or the worker ended "
       "without an answer"},
      {-5000, "unknown result -5000"},
      {2'000'001'000, "unknown result 2000001000"},
  };
  for (const auto& c : cases) EXPECT_EQ(VerifyResultReason(c.Stored), c.Reason) << c.Stored;
}

TEST(VerifyResult, AnOutcomeSaysItsStatusAndWhatItMeans) {
  const struct {
    TBerkeleyDBVerifyStatus Status;
    int32_t Stored;
    const char* Text;
  } cases[] = {
      {vsOK, 0, "OK"},
      {vsNone, 0, "None"},
      {vsError, 1'000'000'002, "Error: 2 bad records"},
      {vsBusy, 0, "Busy: in use by another process, or changed while it was verified"},
      {vsAborted, 0, "Aborted: the run was stopped before its verification ended"},
  };
  for (const auto& c : cases) EXPECT_EQ(VerifyOutcomeText(c.Status, c.Stored), c.Text);
}

}  // namespace
