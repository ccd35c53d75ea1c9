#pragma once

#include <cstdint>

namespace tovarn {

// Milliseconds since the system started, a clock that only goes forward: what the restarts
// measure each run of the runtime by. Only the settings of a release that restarts name it.
[[nodiscard]] std::uint64_t run_clock_ms();

}  // namespace tovarn
