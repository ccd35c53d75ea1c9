#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/function_ref.hpp"
#include "launch_settings.hpp"
#include "platform/launch_request.hpp"
#include "platform/native_path.hpp"
#include "template_expansion.hpp"

namespace tovarn {

struct Ready {
    LaunchPlan plan;
};
struct RuntimeAbsent {};
struct NoParentFolder {};

using PlanOutcome = std::variant<Ready, RuntimeAbsent, NoParentFolder>;

using ExistenceTest = FunctionRef<bool(const NativePath&)>;
// Whether a path names an existing file that is not a folder.
using FileTest = FunctionRef<bool(const NativePath&)>;

inline bool no_file(const NativePath&) { return false; }
inline std::optional<std::u16string> no_variable(std::u16string_view) { return std::nullopt; }

// Everything the plan asks of the system: the runtime's existence, and, for what the
// settings' templates and options files name, whether a file is there and what a variable
// holds. A test that gives only the first has no file and no variable.
struct PlanQueries {
    ExistenceTest exists;
    FileTest is_file = no_file;
    VariableLookup variable = no_variable;
};

// The layout beside the launcher.
inline constexpr std::u16string_view runtime_folder_name = u"jre";
inline constexpr std::u16string_view program_folder_name = u"bin";
inline constexpr std::u16string_view library_folder_name = u"lib";
inline constexpr std::u16string_view class_path_wildcard = u"*";
inline constexpr std::u16string_view class_path_option = u"-cp";
inline constexpr std::u16string_view runtime_home_variable = u"JAVA_HOME";
// What names an options file for the runtime: @ and its path.
inline constexpr char16_t options_file_mark = u'@';

// Works out what to start from the launcher's own executable path and the settings. Asks
// `system.exists` at most once, with the program path (the settings' program in jre\bin);
// only when that answers present are the settings' templates expanded (asking
// `system.variable` for the variables they name), the options files tested
// (`system.is_file`) and the arguments to pass on read from the settings' source. Asks
// nothing else of the system.
[[nodiscard]] PlanOutcome plan_launch(const NativePath& executable_path,
                                      const PlanQueries& system, const LaunchSettings& settings);

}  // namespace tovarn
