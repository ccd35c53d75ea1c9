#pragma once

// The plan of a release that gives the runtime readable paths (readable_path.hpp): the plan
// of launch_plan.hpp made from the launcher's path with its folder in the form the runtime
// reads, so that the runtime's program, its home, the class path and {app} all name that
// form, and with each forwarded document in its readable form. The runtime's log (when the
// release keeps one) names each path that has none and goes as it is.

#include "launch_plan.hpp"
#include "launch_settings.hpp"
#include "platform/native_path.hpp"

namespace tovarn {

[[nodiscard]] PlanOutcome plan_with_readable_paths(const NativePath& executable_path,
                                                   const PlanQueries& system,
                                                   const LaunchSettings& settings);

// The plan that the run of a release that sets LaunchSettings::short_paths makes: only such a
// release defines it, in its generated settings, as plan_with_readable_paths. Declared weak,
// it stays undefined in any other image, which then names none of this code and holds none
// of it.
[[gnu::weak]] PlanOutcome release_readable_plan(const NativePath& executable_path,
                                                const PlanQueries& system,
                                                const LaunchSettings& settings);

}  // namespace tovarn
