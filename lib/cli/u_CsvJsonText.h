// The texts of a field in the programs' csv and json output.
#pragma once

#include <string>
#include <string_view>

// Returns whether the field must be quoted in csv: it holds a comma, a quote or a line break.
bool NeedsCsvQuotes(std::string_view AText);
// Returns the field as csv: quoted, with doubled quotes, when it holds a comma, a quote or
// a line break.
std::string CsvField(std::string_view AText);
// Returns the text as a json string with its quotes; bytes that are not UTF-8 are read as
// Windows-1252 so that the result is always valid UTF-8.
std::string JsonString(std::string_view AText);
