// A report a program writes on request (--report FILE): CSV text of a header line and
// one line per row, held until Write puts the file in place whole, by way of the
// temporary file "FILE.PROGRAM-incomplete-XXXXXX" (WriteFileWhole).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

class TCsvReport {
 public:
  // AProgram names the program in the temporary file's name, e.g. "quillrepair";
  // AHeader is the header line without its line end, e.g. "Key,Reason".
  TCsvReport(std::string AProgram, std::string_view AHeader);

  // Adds a line of the fields, each as CsvField writes it.
  void AddRow(std::initializer_list<std::string_view> AFields);
  // Returns the whole CSV text.
  const std::string& Text() const { return FText; }
  // Raises EInOutError "cannot write the report FILE: REASON" when no file can be made as
  // AFileName (CanWriteWhole), so that a run can say so before it changes anything.
  static void CheckWritable(const std::string& AFileName);
  // Writes the text to AFileName whole; raises EInOutError.
  void Write(const std::string& AFileName) const;

 private:
  const std::string FProgram;
  std::string FText;
};
