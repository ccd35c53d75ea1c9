#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "function_ref.hpp"
#include "platform/native_path.hpp"
#include "release_inputs.hpp"

namespace tovarn {

// What one of the child's standard streams is connected to.
enum class StreamChoice {
    Inherit,  // the launcher's own standard handle for that stream
    Null,     // a handle on the null device
};

struct EnvironmentOverride {
    std::u16string name;
    std::u16string value;  // UTF-16 units as in a NativePath, not necessarily valid text
};

// The complete launch request. (The C library owns the names stdin, stdout and stderr
// as macros, so the stream fields carry a suffix.)
struct LaunchPlan {
    NativePath program;
    NativePath runtime_home;
    std::vector<std::u16string> arguments;
    std::vector<EnvironmentOverride> environment_overrides;
    StreamChoice stdin_stream = StreamChoice::Inherit;
    StreamChoice stdout_stream = StreamChoice::Null;
    StreamChoice stderr_stream = StreamChoice::Null;
};

struct Ready {
    LaunchPlan plan;
};
struct RuntimeAbsent {};
struct NoParentFolder {};

using PlanOutcome = std::variant<Ready, RuntimeAbsent, NoParentFolder>;

using ExistenceTest = FunctionRef<bool(const NativePath&)>;

// The layout beside the launcher.
inline constexpr std::u16string_view runtime_folder_name = u"jre";
inline constexpr std::u16string_view program_folder_name = u"bin";
inline constexpr std::u16string_view program_file_name = u"javaw.exe";
inline constexpr std::u16string_view library_folder_name = u"lib";
inline constexpr std::u16string_view class_path_wildcard = u"*";
inline constexpr std::u16string_view class_path_option = u"-cp";
inline constexpr std::u16string_view runtime_home_variable = u"JAVA_HOME";
// The class whose main method the runtime runs, as the release inputs name it.
inline constexpr std::u16string_view main_class = release::main_class;

// Works out what to start from the launcher's own executable path, with the release's
// main class and runtime options and no arguments passed on (launch_settings.hpp has the
// form with other settings). Calls `exists` at most once, with the program path, and asks
// nothing else of the system.
[[nodiscard]] PlanOutcome plan_launch(const NativePath& executable_path, ExistenceTest exists);

}  // namespace tovarn
