#pragma once

#include <cstddef>
#include <string_view>

namespace tovarn {

// The highest insert a message can hold: %1 to %99.
inline constexpr int max_message_insert = 99;

// The inserts of a system message, read from its text as FormatMessageW gives it with
// FORMAT_MESSAGE_IGNORE_INSERTS, which passes them through as they stand: %1 to %99 (two
// digits at most: %100 is %10 and a 0), each maybe followed by a printf-like format between
// exclamation marks (%1!s!). A percent sign and any other character (%%, %., %!) is an
// escape, not an insert.
struct MessageInserts {
    std::size_t count = 0;      // inserts in the text
    bool first = false;         // %1 among them
    // Each insert reads one string and nothing else: it has no format, or !s!. Any other
    // format reads its argument as a number or a character, or a width or precision from
    // the arguments after it.
    bool strings_only = true;
};

[[nodiscard]] MessageInserts message_inserts(std::u16string_view text);

}  // namespace tovarn
