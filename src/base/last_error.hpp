#pragma once

#include <cstdint>
#include <expected>

#include "base/failure.hpp"
#include "base/win32.hpp"

namespace tovarn {

// The calling thread's last error, read on the line after the call that failed: before
// any other call can change it.
[[nodiscard]] inline SystemError last_system_error()
{
    return SystemError{static_cast<std::int32_t>(::GetLastError())};
}

// The same, as the failure that an operation hands back.
[[nodiscard]] inline std::unexpected<Failure> last_error()
{
    return std::unexpected(Failure(last_system_error()));
}

// A Windows error code read earlier, or given by another call, as a failure.
[[nodiscard]] inline std::unexpected<Failure> error_from(DWORD code)
{
    return system_failure(static_cast<std::int32_t>(code));
}

}  // namespace tovarn
