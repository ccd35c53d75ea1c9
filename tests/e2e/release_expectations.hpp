#pragma once

// What the runtime's command line holds by the release inputs this build was configured
// with (release_inputs.hpp), so that the same end-to-end tests check a build with any main
// class, runtime options and forwarding.

#include <string>
#include <string_view>
#include <vector>

#include "platform/command_line.hpp"
#include "release_inputs.hpp"

namespace tovarn::e2e::expected {

// UTF-16 units as the tests' wide strings hold them, and back.
inline std::wstring wide(std::u16string_view text) { return {text.begin(), text.end()}; }
inline std::u16string units(std::wstring_view text) { return {text.begin(), text.end()}; }

inline const std::wstring main_class = wide(release::main_class);

inline std::vector<std::wstring> runtime_options()
{
    std::vector<std::wstring> options;
    for (std::u16string_view option : release::runtime_options) options.push_back(wide(option));
    return options;
}

// The runtime options as the command line writes them (quoted where they hold a blank),
// each followed by one space: empty when the release sets none.
inline std::wstring runtime_options_text()
{
    std::u16string text;
    for (std::u16string_view option : release::runtime_options) {
        // The configure step lets no NUL into an option, so appending cannot fail.
        if (append_argument(text, option)) text += u' ';
    }
    return wide(text);
}

// The arguments after the program, as the runtime splits them back: the options, "-cp",
// the class path, the main class, then what the launcher passed on.
inline std::vector<std::wstring> runtime_arguments(const std::wstring& class_path,
                                                   const std::vector<std::wstring>& forwarded = {})
{
    std::vector<std::wstring> arguments = runtime_options();
    arguments.insert(arguments.end(), {L"-cp", class_path, main_class});
    arguments.insert(arguments.end(), forwarded.begin(), forwarded.end());
    return arguments;
}

}  // namespace tovarn::e2e::expected
