#include "platform/command_line.hpp"

#include <algorithm>
#include <utility>

namespace tovarn {

namespace {

constexpr char16_t quote = u'"';
constexpr char16_t backslash = u'\\';
constexpr char16_t space = u' ';

// Only these two separate arguments when the child splits its command line; a line feed
// or a vertical tab inside an argument is taken literally and needs no quotes.
constexpr std::u16string_view argument_separators = u" \t";

bool is_blank(char16_t unit) { return unit == u' ' || unit == u'\t'; }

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
        TOVARN_RETURN_IF_FAILED(append_argument(command_line, argument));
    }
    return command_line;
}

std::vector<std::u16string> split_arguments(std::u16string_view text)
{
    std::vector<std::u16string> arguments;
    std::size_t at = 0;
    const std::size_t end = text.size();
    for (;;) {
        while (at < end && is_blank(text[at])) ++at;
        if (at == end) return arguments;

        std::u16string argument;
        bool in_quotes = false;
        while (at < end && (in_quotes || !is_blank(text[at]))) {
            const char16_t unit = text[at];
            if (unit == backslash) {
                std::size_t run = 1;
                while (at + run < end && text[at + run] == backslash) ++run;
                const bool before_quote = at + run < end && text[at + run] == quote;
                // Before a quotation mark half the run is kept, and an odd run escapes the
                // mark; an even one leaves it to turn quoting on or off on the next turn.
                argument.append(before_quote ? run / 2 : run, backslash);
                at += run;
                if (before_quote && run % 2 == 1) {
                    argument.push_back(quote);
                    ++at;
                }
            } else if (unit == quote) {
                if (in_quotes && at + 1 < end && text[at + 1] == quote) {
                    argument.push_back(quote);
                    at += 2;
                } else {
                    in_quotes = !in_quotes;
                    ++at;
                }
            } else {
                argument.push_back(unit);
                ++at;
            }
        }
        arguments.push_back(std::move(argument));
    }
}

std::vector<std::u16string> split_command_line(std::u16string_view line)
{
    std::size_t name_start = 0;
    std::size_t name_end = 0;
    std::size_t rest = 0;
    if (!line.empty() && line.front() == quote) {
        name_start = 1;
        name_end = std::min(line.find(quote, 1), line.size());
        // The arguments start right behind the closing mark, whether a blank follows or not.
        rest = std::min(name_end + 1, line.size());
    } else {
        while (name_end < line.size() && !is_blank(line[name_end])) ++name_end;
        rest = name_end;
    }

    std::vector<std::u16string> tokens{
        std::u16string(line.substr(name_start, name_end - name_start))};
    for (std::u16string& argument : split_arguments(line.substr(rest))) {
        tokens.push_back(std::move(argument));
    }
    return tokens;
}

}  // namespace tovarn
