/*
 * Raises failures as exceptions of the program's hierarchy and turns caught ones into a kind and a
 * message. DescribeCurrentException uses Describe for that hierarchy and gives foreign exceptions
 * a kind name of their own.
 */
#include "u_Exceptions.h"

#include <cerrno>
#include <new>

void Assert(bool ACondition, const std::string& AMessage, const char* AUnit, int ALine) {
  if (ACondition) return;
  throw EAssertionFailed(AMessage + " (" + AUnit + ", line " + std::to_string(ALine) + ")");
}

TCaughtError Describe(const Exception& AError) { return {AError.KindName(), AError.Message()}; }

TCaughtError DescribeCurrentException() {
  try {
    // Rethrows the exception being handled so that the clauses below can sort it by type; with
    // none in flight, this would end the program through std::terminate.
    throw;
  } catch (const Exception& e) {
    return Describe(e);
  } catch (const std::bad_alloc&) {
    // Caught ahead of std::exception, its base class, which would otherwise take it and report the
    // kind as Exception.
    return {"EOutOfMemory", "Out of memory"};
  } catch (const std::exception& e) {
    return {"Exception", e.what()};
  } catch (...) {
    return {"Exception", "Unknown exception"};
  }
}

std::string InOutErrorMessage(int AErrno) {
  switch (AErrno) {
    case ENOENT:
      return "File not found";
    case EINVAL:
    case ENAMETOOLONG:
    case ENOTDIR:
      return "Invalid filename";
    case EMFILE:
    case ENFILE:
      return "Too many open files";
    case EACCES:
    case EPERM:
    case EROFS:
      return "File access denied";
    case ENOSPC:
#ifdef EDQUOT  // not on Windows
    case EDQUOT:
#endif
      return "Disk full";
    default:
      return "I/O error " + std::to_string(AErrno);
  }
}

void RaiseInOutError(int AErrno) { throw EInOutError(InOutErrorMessage(AErrno)); }
