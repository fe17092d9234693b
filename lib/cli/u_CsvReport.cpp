/*
 * Collects csv text in memory, header first, and touches the disk only in CheckWritable and Write.
 * Rows are not checked against the header's number of fields.
 */
#include "u_CsvReport.h"

#include <cerrno>
#include <cstring>

#include "u_CsvJsonText.h"
#include "u_Exceptions.h"
#include "u_FileReplacement.h"

TCsvReport::TCsvReport(std::string AProgram, std::string_view AHeader)
    : FProgram(std::move(AProgram)), FText(std::string(AHeader) + "\n") {}

void TCsvReport::AddRow(std::initializer_list<std::string_view> AFields) {
  // Empty for the first field only, so no comma leads or ends the row.
  const char* separator = "";
  for (const std::string_view field : AFields) {
    FText += separator;
    FText += CsvField(field);
    separator = ",";
  }
  FText += '\n';
}

void TCsvReport::CheckWritable(const std::string& AFileName) {
  if (!CanWriteWhole(AFileName)) {
    throw EInOutError("cannot write the report " + AFileName + ": " + std::strerror(errno));
  }
}

void TCsvReport::Write(const std::string& AFileName) const {
  WriteFileWhole(AFileName, FText, "." + FProgram + "-incomplete-");
}
