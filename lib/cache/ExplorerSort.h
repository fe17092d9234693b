// The natural order of file names, as a file explorer sorts them: letter case ignored,
// runs of decimal digits compared by their value ("file2" before "file10").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Returns negative, 0 or positive. Both texts are lower-cased and walked one UTF-16 unit at
// a time; a digit sorts before any other character; digit runs compare by their value
// (wrapping in 32 bits), equal zero values by their number of digits ("x0" before "x00").
int32_t CompareNatural(std::string_view A, std::string_view B);

// Writes the natural-order key of AName: keys compared byte by byte as unsigned bytes, a
// key that is the start of a longer one first, order names as CompareNatural does. A key
// is about as long as the name: a digit run takes a byte more than its value needs, a
// unit that is not ASCII three. Writes at most ACapacity bytes to AKey; returns the length
// of the whole key.
size_t NaturalSortKey(std::string_view AName, unsigned char* AKey, size_t ACapacity);
