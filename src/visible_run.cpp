#include "visible_run.hpp"

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "base/unicode.hpp"
#include "failure_notice.hpp"
#include "platform/dll_search.hpp"
#include "platform/environment_variable.hpp"
#include "platform/message_box.hpp"
#include "platform/readable_path.hpp"
#include "platform/runtime_log.hpp"
#include "report/filled_message.hpp"
#include "report/report_runtime.hpp"
#include "report/system_message.hpp"

namespace tovarn {
namespace {

// One run per process: what it has kept since it began. The run's end leaves it as it was
// before the run.
struct Kept {
    UniqueFileHandle log;
    bool log_opened = false;            // tried once, at the runtime's first start
    std::string tail;                  // the tail of the report being written
    std::string report;                 // what the failure box shows, once a report is done
    const LaunchPlan* plan = nullptr;   // the runtime's, from its first start on
    std::u16string failure_line;        // the box's line about the operation that failed
    bool failure_dialog = false;
    std::string unreadable_lines;       // for the log, after the first start's mark
};

Kept kept_instance;
Kept& kept() { return kept_instance; }

Result<void> keep_tail(std::string_view bytes)
{
    kept().tail.append(bytes);
    return write_report(bytes);
}

// The report as standard error had it, composed again from the header's fields with a
// writer that takes every byte: when standard error has no handle the header is not all
// written there, but the log and the box get it whole.
void keep_report(const HeaderFields& header, BacktraceMode mode)
{
    std::string report;
    write_header_block(
        [&report](std::string_view bytes) -> Result<void> {
            report.append(bytes);
            return {};
        },
        header);
    const std::size_t header_size = report.size();
    report += kept().tail;
    kept().tail.clear();
    if (kept().log) append_to_log(kept().log.get(), report);
    // Without a backtrace the tail is the note line (or nothing), which the box leaves out.
    if (kept().failure_dialog) {
        if (mode == BacktraceMode::Off) report.resize(header_size);
        kept().report = std::move(report);
    }
}

// Why an operation failed, in the system's words: its text for the error, naming the path
// where the text has a place for it, or the failure's own fixed text. The other forms, which
// no operation of the launcher fails with, give none.
FailureReason reason_of(const Failure& failure, const NativePath* path)
{
    if (const auto* fixed = std::get_if<FixedMessageFailure>(&failure.form)) return {utf8_to_utf16_lossy(fixed->text)};
    const auto* system = std::get_if<SystemError>(&failure.form);
    if (system == nullptr) return {};
    if (path != nullptr) {
        if (std::optional<std::u16string> named = system_message_with_path(system->code, path->units)) {
            return {std::move(*named), true};
        }
    }
    return {utf8_to_utf16_lossy(system_message(system->code))};
}

// The box's line about the failed operation, with the path it concerns once the runtime is
// about to start (before that, the launcher is looking for its own path).
void operation_failed(std::string_view message, const Failure& failure)
{
    if (!kept().failure_dialog) return;
    const NativePath* path = kept().plan != nullptr ? &failure_subject(*kept().plan, failure) : nullptr;
    std::optional<std::u16string_view> shown_path;
    if (path != nullptr) shown_path = path->units;
    kept().failure_line = failure_line(message, shown_path, reason_of(failure, path));
}

constexpr ReportTap tap{keep_tail, keep_report, operation_failed};

void begin(const VisibleSettings& settings)
{
    // Before user32 is loaded for a box and the symbol library for a backtrace: whatever
    // they load in turn comes from the system folder too.
    (void)narrow_dll_search();
    kept().failure_dialog = settings.failure_dialog;
    report_tap = &tap;
}

void runtime_absent(const VisibleSettings& settings)
{
    if (settings.runtime_missing_text.empty()) return;
    (void)show_message_box(settings.product_name, settings.runtime_missing_text,
                           settings.runtime_missing_text_right_to_left);
}

HANDLE runtime_starts(const VisibleSettings& settings, const NativePath& executable_path,
                      const LaunchPlan& plan)
{
    kept().plan = &plan;
    if (settings.runtime_log.empty()) return nullptr;
    // Opened, and set aside when too large, once for the launcher: a restart appends to the
    // same file, and a log that could not be had stays the null device for every run.
    if (!kept().log_opened) {
        kept().log_opened = true;
        const std::optional<NativePath> path =
            runtime_log_path(settings.runtime_log, executable_path, environment_variable);
        if (path) kept().log = open_runtime_log(*path, settings.runtime_log_limit);
    }
    if (!kept().log) return nullptr;
    mark_runtime_start(kept().log.get());
    if (!kept().unreadable_lines.empty()) {
        append_to_log(kept().log.get(), kept().unreadable_lines);
        kept().unreadable_lines.clear();
    }
    return kept().log.get();
}

void runtime_ended(const VisibleSettings&, std::uint32_t exit_code, RunFollowUp follow_up)
{
    if (kept().log) mark_runtime_end(kept().log.get(), exit_code, follow_up);
}

// A box that cannot be shown changes nothing: the run ends as it would without it.
void end(const VisibleSettings& settings)
{
    report_tap = nullptr;
    kept().log.reset();
    const std::string report = std::move(kept().report);
    const std::u16string line = std::move(kept().failure_line);
    kept() = Kept{};
    // A report is never empty: its header is always there.
    if (!report.empty()) {
        (void)show_message_box(settings.product_name,
                               failure_notice_text(settings.failure_text, line, report),
                               settings.failure_text_right_to_left);
    }
}

}  // namespace

const VisibleRun visible_run{begin, runtime_absent, runtime_starts, end, runtime_ended};

void note_unreadable_path(const NativePath& path)
{
    kept().unreadable_lines += unreadable_path_line(path);
}

const NativePath& failure_subject(const LaunchPlan& plan, const Failure& failure)
{
    const auto* system = std::get_if<SystemError>(&failure.form);
    if (system != nullptr && system->code == ERROR_DIRECTORY && plan.working_folder) {
        return *plan.working_folder;
    }
    return plan.program;
}

std::optional<NativePath> runtime_log_path(std::u16string_view log_template,
                                           const NativePath& executable_path,
                                           VariableLookup variable)
{
    const std::optional<NativePath> folder = parent_folder(executable_path);
    if (!folder) return std::nullopt;
    return expand_path_template(log_template, *folder, variable);
}

}  // namespace tovarn
