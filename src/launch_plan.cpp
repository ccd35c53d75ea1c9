#include "launch_plan.hpp"

#include <utility>

namespace tovarn {

PlanOutcome plan_launch(const NativePath& executable_path, const PlanQueries& system,
                        const LaunchSettings& settings)
{
    // The folder keeps the form Windows reported for the executable: no long-name or
    // canonical lookup, no case change, no prefix removal.
    std::optional<NativePath> launcher_folder = parent_folder(executable_path);
    if (!launcher_folder) return NoParentFolder{};

    NativePath runtime_home = join_path(*launcher_folder, runtime_folder_name);
    NativePath program =
        join_path(join_path(runtime_home, program_folder_name), settings.program_file_name);

    // Why the test fails is not examined: every reason means the runtime is absent.
    if (!system.exists(program)) return RuntimeAbsent{};

    LaunchPlan plan;
    // A runtime option is text, as the class path is: the folder of {app} appears in it
    // exactly as in the class path, an unpaired surrogate as U+FFFD.
    for (std::u16string_view option : settings.runtime_options) {
        if (std::optional<std::u16string> text =
                expand_template(option, *launcher_folder, system.variable)) {
            plan.arguments.push_back(to_lossy_text(NativePath{std::move(*text)}));
        }
    }
    // An options file is a path the launcher tests and the runtime opens: both see the
    // same units, as with the program itself.
    for (std::u16string_view file : settings.user_options_files) {
        std::optional<NativePath> path =
            expand_path_template(file, *launcher_folder, system.variable);
        if (path && system.is_file(*path)) {
            plan.arguments.push_back(options_file_mark + std::move(path->units));
        }
    }

    // The wildcard is left for the Java runtime to expand into the folder's archives.
    plan.arguments.push_back(std::u16string(class_path_option));
    plan.arguments.push_back(to_lossy_text(
        join_path(join_path(*launcher_folder, library_folder_name), class_path_wildcard)));
    plan.arguments.push_back(std::u16string(settings.main_class));
    if (settings.forwarded_arguments != nullptr) {
        for (std::u16string& argument : settings.forwarded_arguments()) {
            plan.arguments.push_back(std::move(argument));
        }
    }

    if (!settings.working_folder.empty()) {
        plan.working_folder =
            expand_path_template(settings.working_folder, *launcher_folder, system.variable);
    }

    // The value is the runtime home's units as they are, so a folder name that is not
    // valid Unicode still reaches the child's environment exactly.
    plan.environment_overrides = {
        EnvironmentOverride{std::u16string(runtime_home_variable), runtime_home.units}};
    plan.program = std::move(program);
    plan.runtime_home = std::move(runtime_home);
    plan.stdin_stream = StreamChoice::Inherit;
    plan.stdout_stream = settings.runtime_stdout;
    plan.stderr_stream = settings.runtime_stderr;
    plan.console_control = settings.console_control;
    return Ready{std::move(plan)};
}

}  // namespace tovarn
