#pragma once

// A command line split the way a Windows child splits it with CommandLineToArgvW, written
// from Microsoft's documented rules, as the oracle for the command-line fuzz target:
//
//   - The program token: when the line starts with a quotation mark, everything up to the
//     next quotation mark (backslashes are not special there); otherwise everything up to
//     the first space or tab.
//   - Arguments are separated by spaces and tabs outside quotes.
//   - 2n backslashes followed by a quotation mark give n backslashes, and the mark toggles
//     quoting; 2n + 1 backslashes followed by a quotation mark give n backslashes and a
//     literal mark; backslashes not followed by a quotation mark are literal.
//   - Inside quotes, two quotation marks in a row give one literal mark and quoting goes on.
//   - A line that ends inside quotes ends the last argument there.

#include <string>
#include <string_view>
#include <vector>

namespace tovarn::fuzz {

inline bool is_blank(char16_t unit) { return unit == u' ' || unit == u'\t'; }

// The arguments of `line` from `at` on (no program token).
inline std::vector<std::u16string> split_arguments(std::u16string_view line, std::size_t at = 0)
{
    std::vector<std::u16string> arguments;
    const std::size_t end = line.size();
    for (;;) {
        while (at < end && is_blank(line[at]))
            ++at;
        if (at == end) return arguments;

        std::u16string argument;
        bool in_quotes = false;
        while (at < end && (in_quotes || !is_blank(line[at]))) {
            const char16_t unit = line[at];
            if (unit == u'\\') {
                std::size_t run = 0;
                while (at + run < end && line[at + run] == u'\\')
                    ++run;
                if (at + run < end && line[at + run] == u'"') {
                    argument.append(run / 2, u'\\');
                    if (run % 2 == 1) {
                        argument.push_back(u'"');
                        at += run + 1;
                    } else {
                        at += run; // the mark is a delimiter, read on the next turn
                    }
                } else {
                    argument.append(run, u'\\');
                    at += run;
                }
            } else if (unit == u'"') {
                if (in_quotes && at + 1 < end && line[at + 1] == u'"') {
                    argument.push_back(u'"');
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

// The whole line: the program token first, then the arguments.
inline std::vector<std::u16string> split_command_line(std::u16string_view line)
{
    std::vector<std::u16string> tokens;
    std::size_t at = 0;
    if (!line.empty() && line[0] == u'"') {
        const std::size_t close = line.find(u'"', 1);
        const std::size_t stop = close == std::u16string_view::npos ? line.size() : close;
        tokens.emplace_back(line.substr(1, stop - 1));
        at = close == std::u16string_view::npos ? line.size() : close + 1;
    } else {
        std::size_t stop = 0;
        while (stop < line.size() && !is_blank(line[stop]))
            ++stop;
        tokens.emplace_back(line.substr(0, stop));
        at = stop;
    }
    for (std::u16string& argument : split_arguments(line, at))
        tokens.push_back(std::move(argument));
    return tokens;
}

} // namespace tovarn::fuzz
