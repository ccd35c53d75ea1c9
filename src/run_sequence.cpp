// The run sequence: find the own executable, plan the launch, start the private Java
// runtime, wait for it, start it again when it asks. The failure positions name the entry
// file, where the run began.

#include <cstdint>
#include <string_view>
#include <utility>
#include <variant>

#include "run_sequence.hpp"
#include "launch_plan.hpp"
#include "readable_plan.hpp"
#include "platform/child_process.hpp"
#include "platform/environment_variable.hpp"
#include "platform/file_metadata.hpp"
#include "report/fatal.hpp"
#include "run_ending.hpp"
#include "visible_run.hpp"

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

// Step 3, for the first run and each restart alike: a failed creation is fatal, with the
// same report, whichever run it was. With `limit_command_line` a line longer than
// CreateProcessW takes is refused before the call, as Windows refuses it.
ChildProcess start_child(const LaunchPlan& plan, HANDLE log, bool limit_command_line)
{
    Result<ChildProcess> child = spawn_child(plan, log, limit_command_line);
    if (!child) fail_operation(spawn_failed, child.error(), spawn_position);
    return std::move(*child);
}

// Steps 5 and 6: the runtime's exit code. A failed wait unwinds through ~ChildProcess,
// which closes both handles and leaves the child running.
std::uint32_t wait_for_end(ChildProcess& child)
{
    Result<std::uint32_t> exit_code = wait_child(child);
    if (!exit_code) fail_operation(wait_failed, exit_code.error(), wait_position);
    release_child(child);
    return *exit_code;
}

}  // namespace

std::uint32_t run_sequence(ExecutableLocator locate, ExistenceTest exists,
                           const LaunchSettings& settings)
{
    // What the release adds for the people who start the launcher: its end comes after
    // everything below has been released, on a fatal failure too.
    const VisibleRunScope visible(settings);

    Result<NativePath> executable_path = locate();
    if (!executable_path) {
        fail_operation(executable_path_failed, executable_path.error(), executable_path_position);
    }

    // A release with short paths plans with them; only its image has that plan.
    const PlanQueries queries{
        .exists = exists, .is_file = path_is_file, .variable = environment_variable};
    PlanOutcome outcome = settings.short_paths && release_readable_plan != nullptr
                              ? release_readable_plan(*executable_path, queries, settings)
                              : plan_launch(*executable_path, queries, settings);
    if (std::holds_alternative<NoParentFolder>(outcome)) {
        fail_missing_value(no_parent_folder, parent_folder_position);
    }
    auto* ready = std::get_if<Ready>(&outcome);
    if (ready == nullptr) {  // RuntimeAbsent: nothing to start, and only a release says so
        visible.runtime_absent();
        return 0;
    }

    // The plan is kept until the last run has ended, so that a restart starts the runtime
    // with the same command line, environment and streams; it is released with the rest
    // of the run, on a fatal failure as at the end.
    const LaunchPlan& plan = ready->plan;
    const ConsoleControl* console = settings.console_control;
    if (console != nullptr) console->install();
    const Restarts* restarts = settings.restarts;
    RestartBudget budget(restarts != nullptr ? restarts->exit_code : 0,
                         restarts != nullptr ? restarts->limit : RestartLimit{});
    for (;;) {
        const std::uint64_t started = restarts != nullptr ? restarts->clock_ms() : 0;
        // The log, when the release keeps one, is opened before the first start and marked
        // before each; it stays open until the run's end, so that a fatal report reaches it.
        ChildProcess child = start_child(plan, visible.runtime_starts(*executable_path, plan),
                                         settings.limit_command_line);
        const std::uint32_t exit_code = wait_for_end(child);
        // A console that is being closed ends the restarts, whatever the runtime asks.
        const bool may_restart = restarts != nullptr && !(console != nullptr && console->closing());
        const bool again = may_restart && budget.restart_after(exit_code, restarts->clock_ms() - started);
        // The log's line about this run's end. Called here rather than through a method of
        // VisibleRunScope: in the default image, which has no visible settings, the call
        // compiles to nothing either way, but a method of its own there moves that image's
        // functions about.
        if (settings.visible != nullptr) {
            settings.visible->run->runtime_ended(*settings.visible, exit_code,
                                                 again ? RunFollowUp::Restart
                                                 : may_restart && exit_code == restarts->exit_code
                                                     ? RunFollowUp::RestartBoundReached
                                                     : RunFollowUp::End);
        }
        if (!again) return launcher_exit_status(settings.exit_status, exit_code);
    }
}

}  // namespace tovarn
