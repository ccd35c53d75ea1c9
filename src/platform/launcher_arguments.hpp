#pragma once

#include <string>
#include <vector>

namespace tovarn {

// The arguments the launcher was started with: its own command line split as
// CommandLineToArgvW documents it, the program name left out, each unit as it came. The
// settings of a release that passes its arguments on name it as their source.
[[nodiscard]] std::vector<std::u16string> launcher_arguments();

}  // namespace tovarn
