#pragma once

#include "base/failure.hpp"
#include "base/function_ref.hpp"
#include "launch_plan.hpp"
#include "launch_settings.hpp"
#include "platform/native_path.hpp"

namespace tovarn {

// Where the run finds the launcher's own executable; current_executable_path in the
// launcher, any path in a test.
using ExecutableLocator = FunctionRef<Result<NativePath>()>;

// The launcher's whole run with the given settings: locate, plan, start the runtime, wait
// for it. Returns after the child has ended or when there is nothing to start; a failure is
// fatal and leaves by FatalFailure after its report. The plan tests options files with
// path_is_file and reads variables with environment_variable.
void run_sequence(ExecutableLocator locate, ExistenceTest exists, const LaunchSettings& settings);

}  // namespace tovarn
