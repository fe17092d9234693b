// The in-place save of a settings file against faults put in each of its system calls at
// every occurrence the save reaches: a failed call, a short write followed by a failed
// one, and a fault that stays (every later call fails too), with ENOSPC, EIO and EDQUOT.
// The file afterwards holds the old text or the new one, padded or not, as the result
// says; only where the old text could not be put back either may it hold both.
#include "u_InPlaceRewrite.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <utility>

#include "TempDir.h"
#include "u_FileDescriptor.h"
#include "u_MemIniFile.h"
#include "u_TextEncoding.h"

namespace {

enum TCall { cPWrite, cFSync, cFTruncate, cFAllocate, cCallCount };
enum class TMode {
  Fails,           // the call fails, the next ones work
  ShortThenFails,  // a write takes half its bytes, the next call fails
  Stays,           // the call and every later one of its kind fail
};

struct TFault {
  TCall Call = cCallCount;  // none
  int At = 0;               // the occurrence that fails, from 1
  int Errno = 0;
  TMode Mode = TMode::Fails;
};

// The fault of the running case, and the calls of each kind made so far.
TFault gFault;
std::array<int, cCallCount> gCalls{};
bool gFailNext = false;  // a short write happened: the next write fails

// Counts a call of the kind; returns whether it fails.
bool Fails(TCall ACall) {
  const int n = ++gCalls[ACall];
  if (ACall != gFault.Call) return false;
  return n == gFault.At || (gFault.Mode == TMode::Stays && n > gFault.At);
}

int Fail() {
  errno = gFault.Errno;
  return -1;
}

// Takes at most 7 bytes a call, so that a fault can fall inside a text.
ssize_t FaultyPWrite(int AFd, const void* AData, size_t ASize, off_t AAt) {
  ASize = std::min<size_t>(ASize, 7);
  if (std::exchange(gFailNext, false)) return Fail();
  if (!Fails(cPWrite)) return ::pwrite(AFd, AData, ASize, AAt);
  if (gFault.Mode != TMode::ShortThenFails || ASize < 2) return Fail();
  gFailNext = true;
  return ::pwrite(AFd, AData, ASize / 2, AAt);
}
int FaultyFSync(int AFd) { return Fails(cFSync) ? Fail() : ::fsync(AFd); }
int FaultyFTruncate(int AFd, off_t ASize) {
  return Fails(cFTruncate) ? Fail() : ::ftruncate(AFd, ASize);
}
int FaultyFAllocate(int AFd, int AMode, off_t AAt, off_t ASize) {
  return Fails(cFAllocate) ? Fail() : ::fallocate(AFd, AMode, AAt, ASize);
}

const TRewriteCalls kFaultyCalls{FaultyPWrite, FaultyFTruncate, FaultyFSync, FaultyFAllocate};

class InPlaceRewriteTest : public ::testing::Test {
 protected:
  // Writes AOld as the file, then rewrites it with ANew under AFault.
  TRewriteResult Rewrite(const std::string& AOld, const std::string& ANew, const TFault& AFault) {
    FDir.Write("quillmap.ini", AOld);
    gFault = AFault;
    gCalls = {};
    gFailNext = false;
    const TFileDescriptor fd(open(FPath.c_str(), O_RDWR | O_CLOEXEC));
    EXPECT_TRUE(fd.IsOpen());
    return RewriteInPlace(fd.Get(), AOld, ANew, kFaultyCalls);
  }
  // Returns whether the file holds AText, then blanks only, in the encoding of its mark.
  bool Holds(const std::string& AText) const {
    const std::string bytes = ReadFileText(FPath);
    if (bytes.size() < AText.size() || bytes.compare(0, AText.size(), AText) != 0) return false;
    const std::string blank = AText.starts_with("\xFF\xFE")   ? std::string(" \0", 2)
                              : AText.starts_with("\xFE\xFF") ? std::string("\0 ", 2)
                                                              : std::string(" ");
    for (size_t i = AText.size(); i < bytes.size(); ++i) {
      if (bytes[i] != blank[(i - AText.size()) % blank.size()]) return false;
    }
    return true;
  }

  TempDir FDir;
  const std::string FPath = FDir / "quillmap.ini";
};

const std::string kShort = "[S]\r\nk=old\r\n\r\n";
const std::string kLong = "[S]\r\nk=new\r\nlonger=a value of some length\r\n\r\n[T]\r\nn=1\r\n\r\n";

struct TTexts {
  const char* Name;
  std::string Old;
  std::string New;
};
const TTexts kTexts[] = {
    {"longer", kShort, kLong},
    {"shorter", kLong, kShort},
    {"same size", kShort, "[S]\r\nk=neu\r\n\r\n"},
};

// Every fault at every occurrence reached leaves the old text or the new one.
TEST_F(InPlaceRewriteTest, EveryFaultLeavesTheOldTextOrTheNewOne) {
  int injected = 0, newText = 0, oldText = 0, both = 0;
  for (const TTexts& texts : kTexts) {
    for (int call = 0; call < cCallCount; ++call) {
      for (const int error : {ENOSPC, EIO, EDQUOT}) {
        for (const TMode mode : {TMode::Fails, TMode::ShortThenFails, TMode::Stays}) {
          if (mode == TMode::ShortThenFails && call != cPWrite) continue;
          for (int at = 1;; ++at) {
            const TFault fault{static_cast<TCall>(call), at, error, mode};
            const TRewriteResult result = Rewrite(texts.Old, texts.New, fault);
            if (gCalls[call] < at) break;  // not reached: every occurrence is done
            ++injected;
            SCOPED_TRACE(std::string(texts.Name) + ", call " + std::to_string(call) + " #" +
                         std::to_string(at) + ", mode " + std::to_string(static_cast<int>(mode)) +
                         ": " + RewriteFailureText(result));
            if (result.Error == 0) {
              EXPECT_TRUE(Holds(texts.New));
              ++newText;
            } else if (result.PutBackError == 0) {
              EXPECT_TRUE(Holds(texts.Old));
              ++oldText;
            } else {
              EXPECT_EQ(mode, TMode::Stays) << "a passing fault keeps the old text";
              ++both;
            }
            EXPECT_TRUE(result.Error != 0 || call == cFTruncate) << "only the cut may fail";
          }
        }
      }
    }
  }
  RecordProperty("injected", injected);
  RecordProperty("new_text", newText);
  RecordProperty("old_text", oldText);
  RecordProperty("not_put_back", both);
  EXPECT_GT(injected, 200);
}

// What the failed save says of the old text.
TEST_F(InPlaceRewriteTest, FailureTextSaysWhatBecameOfTheOldText) {
  struct TCase {
    const char* Name;
    TFault Fault;
    std::string Text;
  };
  const TCase cases[] = {
      {"no space to reserve", {cFAllocate, 1, ENOSPC}, "No space left on device"},
      {"first write", {cPWrite, 1, EIO}, "Input/output error"},
      {"short write",
       {cPWrite, 2, ENOSPC, TMode::ShortThenFails},
       "No space left on device; the old text is put back"},
      {"sync", {cFSync, 1, EIO}, "Input/output error; the old text is put back"},
      {"a disk that fails for good",
       {cPWrite, 3, EIO, TMode::Stays},
       "Input/output error; the old text could not be put back either (Input/output error): "
       "the file may hold parts of both"},
      {"reserving not supported", {cFAllocate, 1, EOPNOTSUPP}, ""},
      {"cut", {cFTruncate, 1, EIO}, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(RewriteFailureText(Rewrite(kLong, kShort, c.Fault)), c.Text);
    if (c.Text.empty()) {
      EXPECT_TRUE(Holds(kShort));
    }
  }
}

// Where the padding cannot be cut off, the reader takes the padded file for the text, in
// every encoding, and saves after saves never make the file larger than its largest text.
TEST_F(InPlaceRewriteTest, PaddingIsReadAsNothingAndDoesNotGrow) {
  const TFault cutFails{cFTruncate, 1, EIO, TMode::Stays};
  for (const TTextEncoding encoding : {TTextEncoding::teAnsi, TTextEncoding::teUtf8,
                                       TTextEncoding::teUtf16LE, TTextEncoding::teUtf16BE}) {
    SCOPED_TRACE(static_cast<int>(encoding));
    std::string current = EncodeText(kLong, encoding);
    size_t largest = current.size();
    for (int save = 0; save < 20; ++save) {
      const std::string next = EncodeText(
          save % 2 == 0 ? kShort : "[S]\r\nk=" + std::to_string(save) + "\r\n\r\n" + kLong,
          encoding);
      FDir.Write("quillmap.ini", current);
      gFault = cutFails;
      gCalls = {};
      {
        const std::string onDisk = ReadFileText(FPath);
        const TFileDescriptor fd(open(FPath.c_str(), O_RDWR | O_CLOEXEC));
        ASSERT_EQ(RewriteInPlace(fd.Get(), onDisk, next, kFaultyCalls).Error, 0);
      }
      largest = std::max(largest, next.size());
      current = ReadFileText(FPath);
      EXPECT_LE(current.size(), largest);
      EXPECT_TRUE(Holds(next));
      const TMemIniFile ini(FPath);
      EXPECT_EQ(ini.GetEncoding(), encoding);
      EXPECT_EQ(ini.GetEncodedText(), next);
    }
  }
}

}  // namespace
