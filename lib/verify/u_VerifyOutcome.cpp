#include "u_VerifyOutcome.h"

#include <db.h>

#include <cstring>

namespace {

// Returns db_strerror's text of a code of libdb's own, without its message number
// ("BDB0090 "); "" for a code libdb does not know either.
std::string LibdbErrorText(int ACode) {
  std::string text = db_strerror(ACode);
  if (text.rfind("BDB", 0) == 0 && text.size() > 8 && text[7] == ' ') text.erase(0, 8);
  return text.rfind("DB_", 0) == 0 ? text : std::string();
}

}  // namespace

std::string OutcomeText(const TVerifyOutcome& AOutcome) {
  return VerifyOutcomeText(AOutcome.Status, AOutcome.Result, LibdbErrorText);
}
