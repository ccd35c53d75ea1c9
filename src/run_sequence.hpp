#pragma once

#include <cstdint>

#include "base/failure.hpp"
#include "base/function_ref.hpp"
#include "launch_plan.hpp"
#include "launch_settings.hpp"
#include "platform/native_path.hpp"
#include "report/entry.hpp"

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

// The launcher's exit status from the entry frame's (run_guarded) and the run's: the run's
// after a normal end, the entry frame's 101 after a fatal failure. The C runtime hands the
// int that main returns to ExitProcess, all 32 bits of it.
[[nodiscard]] constexpr int process_exit_status(int guarded, std::uint32_t run_status)
{
    return guarded == exit_status_success ? static_cast<int>(run_status) : guarded;
}

}  // namespace tovarn
