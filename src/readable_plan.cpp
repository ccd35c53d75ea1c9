#include "readable_plan.hpp"

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "platform/file_metadata.hpp"
#include "platform/readable_path.hpp"
#include "platform/readable_path_win32.hpp"
#include "visible_run.hpp"

namespace tovarn {

PlanOutcome plan_with_readable_paths(const NativePath& executable_path, const PlanQueries& system,
                                     const LaunchSettings& settings)
{
    const ReadablePathQueries readable{ansi_represents_exactly, short_path_form, path_exists};
    auto note_unreadable = [&settings](const NativePath& path) {
        if (settings.visible != nullptr && settings.visible->unreadable_path != nullptr) {
            settings.visible->unreadable_path(path);
        }
    };

    // The plan, and with it the existence test, works from this path; the log, which the
    // launcher opens itself, keeps the one it had.
    std::optional<NativePath> readable_path = with_readable_folder(executable_path, readable);
    if (!readable_path) note_unreadable(*parent_folder(executable_path));

    // The documents are the plan's last arguments, after the main class.
    LaunchSettings without_documents = settings;
    without_documents.forwarded_arguments = nullptr;
    PlanOutcome outcome =
        plan_launch(readable_path ? *readable_path : executable_path, system, without_documents);
    auto* ready = std::get_if<Ready>(&outcome);
    if (ready != nullptr && settings.forwarded_arguments != nullptr) {
        for (std::u16string& argument : settings.forwarded_arguments()) {
            if (!give_readable_form(argument, readable)) note_unreadable(NativePath{argument});
            ready->plan.arguments.push_back(std::move(argument));
        }
    }
    return outcome;
}

}  // namespace tovarn
