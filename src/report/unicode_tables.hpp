#pragma once

#include <cstdint>

namespace tovarn {

// Unicode character properties that the quoted form of a text needs. The data is
// generated into unicode_tables.cpp by tools/make-unicode-tables; the Unicode version is
// recorded there.

// Whether the code point has the property Grapheme_Extend (combining marks and the like,
// which would join the character before them if written as themselves).
[[nodiscard]] bool is_grapheme_extend(char32_t code_point);

// Whether the code point is printable: not of general category Cc, Cf, Cs, Co, Cn, Zl or
// Zp, and not Zs other than U+0020. Code points above U+10FFFF are not printable.
[[nodiscard]] bool is_printable(char32_t code_point);

// Whether the code point has the property White_Space. The set is small and has not
// changed for many Unicode versions, so it is a list rather than a table.
[[nodiscard]] constexpr bool is_white_space(char32_t code_point)
{
    return (code_point >= 0x09 && code_point <= 0x0D) || code_point == 0x20 ||
           code_point == 0x85 || code_point == 0xA0 || code_point == 0x1680 ||
           (code_point >= 0x2000 && code_point <= 0x200A) || code_point == 0x2028 ||
           code_point == 0x2029 || code_point == 0x202F || code_point == 0x205F ||
           code_point == 0x3000;
}

}  // namespace tovarn
