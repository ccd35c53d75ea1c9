#pragma once

#include <span>
#include <string>
#include <string_view>

#include "report/failure.hpp"

namespace tovarn {

// Appends one argument quoted so that CommandLineToArgvW gives it back unchanged.
// Fails with nul_in_provided_data for an argument holding a NUL unit.
[[nodiscard]] Result<void> append_argument(std::u16string& command_line,
                                           std::u16string_view argument);

// The child's command line: the program in quotes, then each argument after one space.
// The NUL that CreateProcessW needs at the end is the string's own terminator
// (command_line.data()[command_line.size()] is 0, and data() is writable).
[[nodiscard]] Result<std::u16string> build_command_line(std::u16string_view program,
                                                        std::span<const std::u16string> arguments);

}  // namespace tovarn
