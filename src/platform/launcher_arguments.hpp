#pragma once

#include <string>
#include <vector>

namespace tovarn {

// The arguments the launcher was started with: its own command line split as
// CommandLineToArgvW documents it, the program name left out, each unit as it came.
[[nodiscard]] std::vector<std::u16string> launcher_arguments();

}  // namespace tovarn
