// The natural order of file names, as a file explorer sorts them: letter case ignored,
// runs of decimal digits compared by their value ("file2" before "file10").
#pragma once

#include <cstdint>
#include <string_view>

// Returns negative, 0 or positive. Both texts are lower-cased and walked one UTF-16 unit at
// a time; a digit sorts before any other character; digit runs compare by their value
// (wrapping in 32 bits), equal zero values by their number of digits ("x0" before "x00").
int32_t CompareNatural(std::string_view A, std::string_view B);
