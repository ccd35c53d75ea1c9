#include "platform/command_line.hpp"

namespace tovarn {

namespace {

constexpr char16_t quote = u'"';
constexpr char16_t backslash = u'\\';
constexpr char16_t space = u' ';

// Only these two separate arguments when the child splits its command line; a line feed
// or a vertical tab inside an argument is taken literally and needs no quotes.
constexpr std::u16string_view argument_separators = u" \t";

}  // namespace

Result<void> append_argument(std::u16string& command_line, std::u16string_view argument)
{
    // Checked before anything is appended, so that a refused argument leaves no trace.
    if (argument.find(u'\0') != std::u16string_view::npos) {
        return fixed_failure(nul_in_provided_data);
    }

    const bool quoted =
        argument.empty() || argument.find_first_of(argument_separators) != std::u16string_view::npos;
    if (quoted) command_line.push_back(quote);

    // A run of backslashes is literal unless a quotation mark follows it; then each
    // backslash of the run must be escaped, and the mark itself too: 2n + 1 in all.
    std::size_t backslashes = 0;
    for (char16_t unit : argument) {
        if (unit == backslash) {
            ++backslashes;
        } else {
            if (unit == quote) command_line.append(backslashes + 1, backslash);
            backslashes = 0;
        }
        command_line.push_back(unit);
    }

    // The closing quotation mark would otherwise be escaped by a trailing run.
    if (quoted) {
        command_line.append(backslashes, backslash);
        command_line.push_back(quote);
    }
    return {};
}

Result<std::u16string> build_command_line(std::u16string_view program,
                                          std::span<const std::u16string> arguments)
{
    // The first token is split by a simpler rule than the arguments: everything up to the
    // next quotation mark, backslashes included. So the program is quoted and never escaped
    // (a Windows path holds no quotation mark).
    std::u16string command_line;
    command_line.push_back(quote);
    command_line.append(program);
    command_line.push_back(quote);

    for (const std::u16string& argument : arguments) {
        command_line.push_back(space);
        if (auto appended = append_argument(command_line, argument); !appended) {
            return std::unexpected(std::move(appended.error()));
        }
    }
    return command_line;
}

}  // namespace tovarn
