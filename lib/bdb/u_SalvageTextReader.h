// Reads the text that libdb's salvage prints, in chunks as they come, and hands every
// key/value record on as bytes. The text is the dump format: header lines up to
// "HEADER=END", then one line per key and one per value, each a blank and hexadecimal
// digits, then "DATA=END"; a file of several databases repeats that. Lines that are not
// data lines are passed over; data lines pair up strictly, key then value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "t_SalvagedRecord.h"
#include "u_HexText.h"

class TSalvageTextReader {
 public:
  explicit TSalvageTextReader(TOnSalvagedRecord AOnRecord) : FOnRecord(std::move(AOnRecord)) {}

  // Takes the next piece of the text.
  void Take(std::string_view AChunk);
  // Ends the text: a last line without a line end is read; a key without its value is
  // counted as unreadable.
  void Finish();
  // Returns the number of records whose text could not be decoded (not handed on).
  int64_t Unreadable() const { return FUnreadable; }

 private:
  void TakeLine(std::string_view ALine);
  void TakeDataLine(std::string_view AHex);

  TOnSalvagedRecord FOnRecord;
  std::string FPartLine;  // the text after the last line end seen
  bool FHaveKey = false;
  bool FKeyReadable = false;
  TByteBuffer FKey;
  TByteBuffer FValue;
  int64_t FUnreadable = 0;
};
