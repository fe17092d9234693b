// The Unicode simple lower-case mapping of one code point, by the system's own tables:
// the C library's of a UTF-8 locale on POSIX, the invariant locale's on Windows (there for
// the Basic Multilingual Plane; a code point past it is kept).
#pragma once

// Returns the lower-case form of ACodePoint, or ACodePoint itself when it has none or the
// system has no tables for it.
char32_t SystemLowerCodePoint(char32_t ACodePoint);
