/*
 * Raises failed assertions with their place in the source, and turns the exception being handled
 * into a kind and a message.
 */
#include "u_Exceptions.h"

#include <new>

void Assert(bool ACondition, const std::string& AMessage, const char* AUnit, int ALine) {
  if (ACondition) return;
  throw EAssertionFailed(AMessage + " (" + AUnit + ", line " + std::to_string(ALine) + ")");
}

TCaughtError DescribeCurrentException() {
  try {
    // Rethrows the exception being handled to sort it by type, so call this only from a catch
    // block; with none active, the program terminates.
    throw;
  } catch (const Exception& e) {
    return {e.KindName(), e.Message()};
  } catch (const std::bad_alloc&) {
    return {"EOutOfMemory", "Out of memory"};
  } catch (const std::exception& e) {
    return {"Exception", e.what()};
  } catch (...) {
    return {"Exception", "Unknown exception"};
  }
}
