#pragma once

#include <compare>
#include <span>
#include <string_view>

#include "platform/environment.hpp"
#include "platform/launch_request.hpp"

namespace tovarn {

// CompareStringOrdinal ignoring case. Any result other than less, equal or greater is an
// internal failure (internal_failure.hpp): the comparison has no way to hand a failure on.
[[nodiscard]] std::weak_ordering compare_env_names(std::u16string_view a, std::u16string_view b);

// The launcher's current environment; a failure to read it is an internal failure.
[[nodiscard]] EnvironmentMap capture_environment();

// The launcher's environment with each override applied.
[[nodiscard]] EnvironmentMap child_environment(std::span<const EnvironmentOverride> overrides);

}  // namespace tovarn
