#pragma once

#include <cstdint>

#include "function_ref.hpp"
#include "launch_plan.hpp"
#include "launch_settings.hpp"
#include "platform/native_path.hpp"
#include "report/failure.hpp"

namespace tovarn {

// Where the run finds the launcher's own executable; current_executable_path in the
// launcher, any path in a test.
using ExecutableLocator = FunctionRef<Result<NativePath>()>;

// The launcher's whole run with the given settings: locate, plan, start the runtime, wait
// for it, start it again while it asks for that and the settings allow. Returns the
// launcher's exit status after the last run (by the settings' exit status), or 0 when there
// is nothing to start; a failure is fatal and leaves by FatalFailure after its report. The
// plan tests options files with path_is_file and reads variables with environment_variable.
std::uint32_t run_sequence(ExecutableLocator locate, ExistenceTest exists,
                           const LaunchSettings& settings);

// The run inside the entry frame: the run's exit status after a normal end, 101 after a
// fatal failure. What the launcher's main function returns.
[[nodiscard]] int run_launcher(ExecutableLocator locate, ExistenceTest exists,
                               const LaunchSettings& settings);

}  // namespace tovarn
