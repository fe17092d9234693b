/*
 * Cuts the chunks into lines and turns each two data lines into one record. A chunk may end
 * anywhere, so an unfinished line waits in FPartLine, and FHaveKey tells whether the next data
 * line is a value. Finish belongs after the last Take.
 */
#include "u_SalvageTextReader.h"

namespace {

// Returns whether the digits decode whole; an odd count does not.
bool Decode(std::string_view AHex, TByteBuffer& ABuffer) {
  return AHex.size() % 2 == 0 && HexToBuffer(AHex, ABuffer);
}

}  // namespace

void TSalvageTextReader::Take(std::string_view AChunk) {
  size_t start = 0;
  for (size_t end = AChunk.find('\n'); end != std::string_view::npos;
       end = AChunk.find('\n', start)) {
    if (FPartLine.empty()) {
      TakeLine(AChunk.substr(start, end - start));
    } else {
      FPartLine.append(AChunk.substr(start, end - start));
      TakeLine(FPartLine);
      FPartLine.clear();
    }
    start = end + 1;
  }
  // Of the chunks " 61" and "62\n", the first leaves " 61" here and the second completes " 6162".
  FPartLine.append(AChunk.substr(start));
}

void TSalvageTextReader::Finish() {
  if (!FPartLine.empty()) TakeLine(FPartLine);
  FPartLine.clear();
  if (FHaveKey) ++FUnreadable;
  FHaveKey = false;
}

void TSalvageTextReader::TakeLine(std::string_view ALine) {
  if (!ALine.empty() && ALine.back() == '\r') ALine.remove_suffix(1);
  if (!ALine.empty() && ALine.front() == ' ') {
    TakeDataLine(ALine.substr(1));
  } else if (ALine == "HEADER=END" || ALine == "DATA=END") {
    // A key cut off by the end of its database has no value.
    if (FHaveKey) ++FUnreadable;
    FHaveKey = false;
  }
}

void TSalvageTextReader::TakeDataLine(std::string_view AHex) {
  if (!FHaveKey) {
    // A key that does not decode still takes its turn, so the next line counts as its value and
    // later pairs stay in step.
    FKeyReadable = Decode(AHex, FKey);
    FHaveKey = true;
    return;
  }
  FHaveKey = false;
  if (!FKeyReadable || !Decode(AHex, FValue)) {
    ++FUnreadable;
    return;
  }
  FOnRecord({FKey.Data.get(), FKey.Size, FValue.Data.get(), FValue.Size});
}
