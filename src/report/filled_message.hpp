#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovarn {

// The system's text for `code` (where system_message finds it, in the same language) with its
// first insert, %1, filled with `path` by FormatMessageW, in the system's own way, without
// its trailing white space. None when the system has no text for the code, when the text
// has no %1 or has an insert that reads anything but a string (such as %1!d!), or when the
// result could be too long for FormatMessageW. Every insert the text can hold has a string
// to read: the path for %1, and for each other its own sequence (%2 for %2), which then
// stands as it did.
[[nodiscard]] std::optional<std::u16string> system_message_with_path(std::int32_t code,
                                                                     std::u16string_view path);

}  // namespace tovarn
