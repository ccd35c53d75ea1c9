#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tovarn {

// A system text (as system_message gives it, in UTF-16) with its first insert, %1, filled with
// `path` by FormatMessageW, in the system's own way; none when the text has no %1, or has an
// insert that reads anything but a string (such as %1!d!), or when the result could be too
// long for FormatMessageW. Every insert the text can hold has a string to read: the path for
// %1, and for each other its own sequence (%2 for %2), so that it stands as it did.
[[nodiscard]] std::optional<std::u16string> message_with_path(std::u16string_view message,
                                                              std::u16string_view path);

}  // namespace tovarn
