#pragma once

// The Windows error code that a failure carries, if it carries one: what the Win32-layer tests
// compare a result with.

#include <cstdint>
#include <optional>
#include <variant>

#include "base/failure.hpp"

namespace tovarn::testing {

inline std::optional<std::int32_t> system_error_of(const Failure& failure)
{
    if (const auto* error = std::get_if<SystemError>(&failure.form)) return error->code;
    return std::nullopt;
}

template <class T>
std::optional<std::int32_t> error_code(const Result<T>& result)
{
    if (result) return std::nullopt;
    return system_error_of(result.error());
}

}  // namespace tovarn::testing
