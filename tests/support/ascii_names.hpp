#pragma once

// A stand-in for the system's ordinal comparison of environment names that ignores case,
// reduced to ASCII, for tests that need the order without asking the system.

#include <algorithm>
#include <compare>
#include <cstddef>
#include <string_view>

namespace tovarn::testing {

inline char16_t ascii_upper(char16_t unit)
{
    return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - (u'a' - u'A')) : unit;
}

// Both names by their uppercase units, unit by unit, and a name that is a prefix of the
// other first.
inline std::weak_ordering ascii_ordinal_ignoring_case(std::u16string_view a, std::u16string_view b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const char16_t ua = ascii_upper(a[i]);
        const char16_t ub = ascii_upper(b[i]);
        if (ua != ub) return ua < ub ? std::weak_ordering::less : std::weak_ordering::greater;
    }
    return a.size() <=> b.size();
}

}  // namespace tovarn::testing
