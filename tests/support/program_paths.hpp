#pragma once

// Paths of a chosen length to a runtime's program, for the tests of the length limits.

#include <cstddef>
#include <string>
#include <string_view>

namespace tovarn::testing {

// `head`, then as many a's as make the path `units` long with the program's name at its end.
inline std::u16string of_length(std::u16string_view head, std::size_t units)
{
    const std::u16string_view tail = u"\\javaw.exe";
    return std::u16string(head) + std::u16string(units - head.size() - tail.size(), u'a') +
           std::u16string(tail);
}

}  // namespace tovarn::testing
