#pragma once

#include <string>

#include "base/failure.hpp"

namespace tovarn {

// The full path that GetFullPathNameW makes of `path`, a Windows path without NUL units,
// against the launcher's current folder and drive.
[[nodiscard]] Result<std::u16string> full_path_name(const std::u16string& path);

// The form a path must take to pass the MAX_PATH limit of file calls: unchanged when it
// is already verbatim or short and absolute, else the full path, with a \\?\ or
// \\?\UNC\ prefix when prefer_verbatim is set or the full path has 247 units or more.
[[nodiscard]] Result<std::u16string> to_extended_length_form(std::u16string wide,
                                                             bool prefer_verbatim);

}  // namespace tovarn
