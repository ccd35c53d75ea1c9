#pragma once

#include "base/function_ref.hpp"

namespace tovarn {

inline constexpr int exit_status_success = 0;
inline constexpr int exit_status_fatal = 101;

// The program's entry frame: prepares the main thread, runs the sequence and turns its
// end into the exit status, 0 after a normal end and 101 after a fatal failure.
[[nodiscard]] int run_guarded(FunctionRef<void()> sequence);

}  // namespace tovarn
