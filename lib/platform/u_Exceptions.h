// The one exception hierarchy of quillmap. Every failure carries a message and reports
// the name of its kind; programs print both, e.g. "quillscrub: [EInOutError] File not found".
#pragma once

#include <exception>
#include <string>

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : FMessage(std::move(message)) {}
  const char* what() const noexcept override { return FMessage.c_str(); }
  const std::string& Message() const noexcept { return FMessage; }
  // Returns the class name of the failure, e.g. "EInOutError".
  virtual const char* KindName() const noexcept { return "Exception"; }

 private:
  std::string FMessage;
};

// Declares an exception class that derives from Base and reports Name as its kind.
#define QUILL_DECLARE_EXCEPTION(Name, Base)                          \
  class Name : public Base {                                         \
   public:                                                           \
    using Base::Base;                                                \
    const char* KindName() const noexcept override { return #Name; } \
  }

QUILL_DECLARE_EXCEPTION(EInOutError, Exception);
QUILL_DECLARE_EXCEPTION(EAssertionFailed, Exception);
QUILL_DECLARE_EXCEPTION(EOutOfMemory, Exception);
QUILL_DECLARE_EXCEPTION(EConvertError, Exception);
QUILL_DECLARE_EXCEPTION(EOSError, Exception);
QUILL_DECLARE_EXCEPTION(EStringListError, Exception);
QUILL_DECLARE_EXCEPTION(EStreamError, Exception);
QUILL_DECLARE_EXCEPTION(EWriteError, EStreamError);
QUILL_DECLARE_EXCEPTION(EFOpenError, EStreamError);

// The message of a failed check when the check names none.
inline constexpr const char* kDefaultAssertMessage = "Assertion failure";

// Raises EAssertionFailed with "<message> (<unit>, line <line>)" unless ACondition holds.
// Where a check's unit and line are a fixed part of its message (logs and users match on
// them), ALine is a named constant of the unit, not the C++ source line.
void Assert(bool ACondition, const std::string& AMessage, const char* AUnit, int ALine);
inline void Assert(bool ACondition, const char* AUnit, int ALine) {
  Assert(ACondition, kDefaultAssertMessage, AUnit, ALine);
}

// Kind name and message of a failure: one that was caught, or one found and handed on
// as data without being raised.
struct TCaughtError {
  std::string Kind;
  std::string Message;
};

// Returns the kind name and message of AError.
TCaughtError Describe(const Exception& AError);

// Returns the kind and message of the exception being handled; call it only inside a
// catch block. An exhausted memory is reported as EOutOfMemory, "Out of memory".
TCaughtError DescribeCurrentException();

// Returns the message of a system error code: "File not found", "Invalid filename",
// "Too many open files", "File access denied", "Disk full", or "I/O error <code>".
std::string InOutErrorMessage(int AErrno);
// Raises EInOutError for the system error code.
[[noreturn]] void RaiseInOutError(int AErrno);
