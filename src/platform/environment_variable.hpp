#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tovarn {

// The value of the launcher's environment variable `name`, as GetEnvironmentVariableW reads
// it at this moment; none when it is not set, or when the name cannot be one (it holds a
// NUL unit). A variable set to nothing gives an empty value.
[[nodiscard]] std::optional<std::u16string> environment_variable(std::u16string_view name);

}  // namespace tovarn
