#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.hpp"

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

// A command line split as CommandLineToArgvW documents it, for a launcher that passes its
// own arguments on. Every unit that is not part of the quoting reaches an argument as it
// is, unpaired surrogates included.
//
//   - Arguments are separated by spaces and tabs outside quotes; blanks at either end
//     separate nothing.
//   - 2n backslashes followed by a quotation mark give n backslashes, and the mark turns
//     quoting on or off; 2n + 1 backslashes followed by one give n backslashes and a
//     literal mark; backslashes followed by anything else are literal.
//   - Inside quotes, two quotation marks in a row give one literal mark, and quoting goes on.
//   - A line that ends inside quotes ends its last argument there.
[[nodiscard]] std::vector<std::u16string> split_arguments(std::u16string_view text);

// The program name first, by its own rule (a name in quotes runs to the next quotation
// mark, backslashes included; otherwise to the first space or tab), then split_arguments
// of what follows it. Unlike CommandLineToArgvW, an empty line gives an empty name rather
// than the path of the running program.
[[nodiscard]] std::vector<std::u16string> split_command_line(std::u16string_view line);

}  // namespace tovarn
