#include "platform/run_clock.hpp"

#include "base/win32.hpp"

namespace tovarn {

std::uint64_t run_clock_ms() { return GetTickCount64(); }

}  // namespace tovarn
