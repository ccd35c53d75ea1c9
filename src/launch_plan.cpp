#include "launch_plan.hpp"

#include <utility>

namespace tovarn {

PlanOutcome plan_launch(const NativePath& executable_path, ExistenceTest exists)
{
    // The folder keeps the form Windows reported for the executable: no long-name or
    // canonical lookup, no case change, no prefix removal.
    std::optional<NativePath> launcher_folder = parent_folder(executable_path);
    if (!launcher_folder) return NoParentFolder{};

    NativePath runtime_home = join_path(*launcher_folder, runtime_folder_name);
    NativePath program = join_path(join_path(runtime_home, program_folder_name), program_file_name);

    // Why the test fails is not examined: every reason means the runtime is absent.
    if (!exists(program)) return RuntimeAbsent{};

    // The wildcard is left for the Java runtime to expand into the folder's archives.
    std::u16string class_path = to_lossy_text(
        join_path(join_path(*launcher_folder, library_folder_name), class_path_wildcard));

    LaunchPlan plan;
    plan.program = std::move(program);
    plan.arguments = {std::u16string(class_path_option), std::move(class_path),
                      std::u16string(main_class)};
    // The value is the runtime home's units as they are, so a folder name that is not
    // valid Unicode still reaches the child's environment exactly.
    plan.environment_overrides = {
        EnvironmentOverride{std::u16string(runtime_home_variable), runtime_home.units}};
    plan.runtime_home = std::move(runtime_home);
    plan.stdin_stream = StreamChoice::Inherit;
    plan.stdout_stream = StreamChoice::Null;
    plan.stderr_stream = StreamChoice::Null;
    return Ready{std::move(plan)};
}

}  // namespace tovarn
