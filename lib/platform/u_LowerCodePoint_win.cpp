/*
 * Lower-cases one UTF-16 unit by the system's mapping, keeping the input unless exactly one unit
 * comes back.
 */
#include <windows.h>

#include "u_LowerCodePoint.h"

char32_t SystemLowerCodePoint(char32_t ACodePoint) {
  if (ACodePoint >= 0x10000) return ACodePoint;
  const wchar_t text = static_cast<wchar_t>(ACodePoint);
  wchar_t lower = text;
  if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, &text, 1, &lower, 1, nullptr, nullptr,
                    0) != 1) {
    return ACodePoint;
  }
  return lower;
}
