// The run sequence: find the own executable, plan the launch, start the private Java
// runtime, wait for it. The failure positions name the entry file, where the run began.

#include <cstdint>
#include <string_view>
#include <utility>
#include <variant>

#include "run_sequence.hpp"
#include "launch_plan.hpp"
#include "platform/child_process.hpp"
#include "platform/environment_variable.hpp"
#include "platform/file_metadata.hpp"
#include "report/fatal.hpp"

namespace tovarn {
namespace {

// The four fatal failure points, each with the position that its report names.
constexpr std::string_view executable_path_failed =
    "Nie udało się pobrać ścieżki pliku wykonywalnego";
constexpr SourcePosition executable_path_position{"src\\main", 10, 39};

constexpr std::string_view no_parent_folder = "Nie można znaleźć katalogu nadrzędnego";
constexpr SourcePosition parent_folder_position{"src\\main", 11, 38};

constexpr std::string_view spawn_failed = "Nie udało się uruchomić procesu Java";
constexpr SourcePosition spawn_position{"src\\main", 40, 10};

constexpr std::string_view wait_failed = "Błąd podczas działania aplikacji";
constexpr SourcePosition wait_position{"src\\main", 42, 18};

// Steps 3 and 4: the plan lives exactly until the child exists. On a failure the
// report is written first; unwinding then releases the plan and the executable path.
ChildProcess start_child(LaunchPlan plan)
{
    Result<ChildProcess> child = spawn_child(plan);
    if (!child) fail_operation(spawn_failed, child.error(), spawn_position);
    return std::move(*child);
}

}  // namespace

void run_sequence(ExecutableLocator locate, ExistenceTest exists, const LaunchSettings& settings)
{
    Result<NativePath> executable_path = locate();
    if (!executable_path) {
        fail_operation(executable_path_failed, executable_path.error(), executable_path_position);
    }

    PlanOutcome outcome = plan_launch(
        *executable_path,
        {.exists = exists, .is_file = path_is_file, .variable = environment_variable}, settings);
    if (std::holds_alternative<NoParentFolder>(outcome)) {
        fail_missing_value(no_parent_folder, parent_folder_position);
    }
    auto* ready = std::get_if<Ready>(&outcome);
    if (ready == nullptr) return;  // RuntimeAbsent: nothing to start, nothing to say

    ChildProcess child = start_child(std::move(ready->plan));

    // The child's exit code is not the launcher's: it is dropped unread. A failed wait
    // unwinds through ~ChildProcess, which closes both handles and leaves the child running.
    if (Result<std::uint32_t> exit_code = wait_child(child); !exit_code) {
        fail_operation(wait_failed, exit_code.error(), wait_position);
    }
    release_child(child);
}

}  // namespace tovarn

