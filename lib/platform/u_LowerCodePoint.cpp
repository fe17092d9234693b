#include "u_LowerCodePoint.h"

#include <locale.h>
#include <clocale>
#include <cwctype>

namespace {

// The C library's case tables of a UTF-8 locale, made once and never freed.
locale_t Utf8Locale() {
  static const locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (!l) l = newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(0));
    return l;
  }();
  return loc;
}

}  // namespace

char32_t SystemLowerCodePoint(char32_t ACodePoint) {
  const locale_t loc = Utf8Locale();
  if (!loc) return ACodePoint;
  return static_cast<char32_t>(towlower_l(static_cast<wint_t>(ACodePoint), loc));
}
