#pragma once

#include <cstddef>
#include <string_view>

#include "base/failure.hpp"

namespace tovarn {

// One write of UTF-8 bytes to the process's standard error, looked up again on every
// call: the number of bytes taken, or why none could be.
[[nodiscard]] Result<std::size_t> write_standard_error(std::string_view bytes);

// Writes until every byte is taken; a write that takes none is the WriteZero failure.
// What was written stays written.
[[nodiscard]] Result<void> write_all_standard_error(std::string_view bytes);

}  // namespace tovarn
