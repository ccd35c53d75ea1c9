#pragma once

#include <cstdint>
#include <string>

#include "base/failure.hpp"
#include "base/function_ref.hpp"

namespace tovarn {

// A Win32 call that fills a caller's UTF-16 buffer: it is given the buffer and its size
// in units and returns a count of units, as GetModuleFileNameW and GetFullPathNameW do.
using WideBufferCall = FunctionRef<std::uint32_t(char16_t* buffer, std::uint32_t size)>;

inline constexpr std::uint32_t first_wide_buffer_size = 512;

// Runs `call` with a growing buffer until the result fits, and returns the units written.
// A call that fills the buffer exactly without saying it was too small is an internal
// failure (internal_failure.hpp).
[[nodiscard]] Result<std::u16string> fill_wide_buffer(
    WideBufferCall call, std::uint32_t first_size = first_wide_buffer_size);

}  // namespace tovarn
