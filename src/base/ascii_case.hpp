#pragma once

// The one letter-case rule of the launcher, wherever Windows ignores case in a name it reads
// (a device name, a file's extension): ASCII letters only, every other unit as it is. The
// configure step has the same rule (tovarn_ascii_upper, cmake/input_text.cmake); one table
// of cases, tests/rules/ascii_case.inc, holds both to it.

#include <cstddef>
#include <string_view>

namespace tovarn {

// Always inlined: it is one comparison, and as a function of its own it would change how the
// link lays out the code of its callers.
[[nodiscard, gnu::always_inline]] constexpr char16_t ascii_lower(char16_t unit)
{
    if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit - u'A' + u'a');
    return unit;
}

// Whether the two are the same but for the case of ASCII letters.
[[nodiscard]] constexpr bool equal_ignoring_ascii_case(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    }
    return true;
}

}  // namespace tovarn
