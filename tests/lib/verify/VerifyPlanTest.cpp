// The skip rule and the root's form.
#include <gtest/gtest.h>

#include "u_VerifyPlan.h"

namespace {

struct TSkipCase {
  bool HasRecord;
  bool IsChanged;
  // An int, so that the table can also hold the bare number 9, which must lead to verification.
  int Status;
  bool Needed;
};

// Only a recorded, unchanged file whose status is vsOK or vsError is skipped; a change outweighs
// either status, and vsAborted or vsBusy settles nothing.
TEST(VerifyPlan, NeedsVerificationUnlessSettled) {
  const TSkipCase cases[] = {
      {false, false, vsNone, true},   {true, false, vsOK, false},  {true, false, vsError, false},
      {true, true, vsOK, true},       {true, true, vsError, true}, {true, false, vsNone, true},
      {true, false, vsAborted, true}, {true, false, vsBusy, true}, {true, false, 9, true},
  };
  for (const TSkipCase& c : cases) {
    EXPECT_EQ(
        NeedsVerification(c.HasRecord, c.IsChanged, static_cast<TBerkeleyDBVerifyStatus>(c.Status)),
        c.Needed)
        << "record " << c.HasRecord << " changed " << c.IsChanged << " status " << c.Status;
  }
}

}  // namespace
