#pragma once

// The launch plan with settings other than the release's: a main class, runtime options and
// arguments to pass on of the caller's choosing. A header of its own, kept out of
// launch_plan.hpp: every object that only needs the plan's types includes that one, and with
// these templates in it GCC lays out some of those objects' functions in another order,
// which changes the image even when nothing here is used.

#include <array>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "launch_plan.hpp"

namespace tovarn {

// What the runtime's command line holds besides the paths: the runtime's own options
// (before the class path, in order), the main class, and the launcher's own arguments
// passed on after it. The release inputs give the first two; a test may choose others.
struct LaunchSettings {
    std::u16string_view main_class = tovarn::main_class;
    std::span<const std::u16string_view> runtime_options = release::runtime_options;
    std::span<const std::u16string> forwarded_arguments = {};
};

namespace detail {

// Whether a list is empty by its type, as the release's lists are when nothing is set. The
// code that inserts such a list is then not even instantiated: ld keeps every function of
// an object it links (through KEEP(*(.pdata*))), dead code included.
template <class List>
inline constexpr bool empty_by_type = false;
template <class T>
inline constexpr bool empty_by_type<std::array<T, 0>> = true;

// The one body of both plan_launch forms, inlined into each, so that with the release's
// constant settings a launcher carries no code for lists it does not have. (The main class
// comes by reference so that the release's constant is read where it lies.)
template <class Options, class Forwarded>
[[gnu::always_inline]] inline PlanOutcome compose_plan(const NativePath& executable_path,
                                                       ExistenceTest exists,
                                                       const std::u16string_view& main_class,
                                                       const Options& runtime_options,
                                                       const Forwarded& forwarded_arguments)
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
    if constexpr (!empty_by_type<Options>) {
        plan.arguments.insert(plan.arguments.begin(), std::begin(runtime_options),
                              std::end(runtime_options));
    }
    if constexpr (!empty_by_type<Forwarded>) {
        plan.arguments.insert(plan.arguments.end(), std::begin(forwarded_arguments),
                              std::end(forwarded_arguments));
    }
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

}  // namespace detail

// The same with settings of the caller's choosing. Inline, so that an image that never
// calls it carries none of it.
[[nodiscard]] inline PlanOutcome plan_launch(const NativePath& executable_path,
                                             ExistenceTest exists, const LaunchSettings& settings)
{
    return detail::compose_plan(executable_path, exists, settings.main_class,
                                settings.runtime_options, settings.forwarded_arguments);
}

}  // namespace tovarn
