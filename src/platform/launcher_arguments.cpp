#include "platform/launcher_arguments.hpp"

#include <cwchar>

#include "base/win32.hpp"
#include "platform/command_line.hpp"

namespace tovarn {

std::vector<std::u16string> launcher_arguments()
{
    // GetCommandLineW cannot fail: it hands out the line the process was created with. It is
    // called directly rather than through the system call table, which every image imports
    // whole: only a release that passes its arguments on names this function (its settings
    // do), so only its image imports GetCommandLineW.
    const wchar_t* line = ::GetCommandLineW();
    std::vector<std::u16string> tokens = split_command_line(from_wide(line, std::wcslen(line)));
    tokens.erase(tokens.begin());
    return tokens;
}

}  // namespace tovarn
