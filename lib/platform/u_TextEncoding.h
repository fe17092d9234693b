// Reading and writing whole text files: the byte-order mark picks the encoding, text
// without a mark is UTF-8 (bytes that are not valid UTF-8 are Windows-1252).
#pragma once

#include <string>
#include <string_view>

enum class TTextEncoding { teAnsi, teUtf8, teUtf16LE, teUtf16BE };

// Returns the bytes decoded to UTF-8 and sets AFound to the encoding that the mark named
// (teAnsi without a mark). A NUL character is kept; callers that stop at NUL cut there.
// An odd last byte of UTF-16 text is dropped.
std::string DecodeText(std::string_view ABytes, TTextEncoding& AFound);
// Returns the UTF-8 text encoded as AEncoding, with its byte-order mark first for UTF-8
// and UTF-16; teAnsi writes UTF-8 without a mark.
std::string EncodeText(std::string_view AText, TTextEncoding AEncoding);
