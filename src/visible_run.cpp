#include "visible_run.hpp"

#include <optional>
#include <string>
#include <utility>

#include "base/unicode.hpp"
#include "platform/environment_variable.hpp"
#include "platform/message_box.hpp"
#include "platform/readable_path.hpp"
#include "platform/runtime_log.hpp"
#include "report/report_runtime.hpp"

namespace tovarn {
namespace {

// One run per process: what it has kept since it began.
struct Kept {
    UniqueFileHandle log;
    bool log_opened = false;            // tried once, at the runtime's first start
    std::string tail;                  // the tail of the report being written
    std::optional<std::string> report;  // what the failure box shows, once a report is done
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

constexpr ReportTap tap{keep_tail, keep_report};

void begin(const VisibleSettings& settings)
{
    kept() = Kept{};
    kept().failure_dialog = settings.failure_dialog;
    report_tap = &tap;
}

void runtime_absent(const VisibleSettings& settings)
{
    if (settings.runtime_missing_text.empty()) return;
    (void)show_message_box(settings.product_name, settings.runtime_missing_text);
}

HANDLE runtime_starts(const VisibleSettings& settings, const NativePath& executable_path)
{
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
    append_to_log(kept().log.get(), std::exchange(kept().unreadable_lines, {}));
    return kept().log.get();
}

// A box that cannot be shown changes nothing: the run ends as it would without it.
void end(const VisibleSettings& settings)
{
    report_tap = nullptr;
    kept().log.reset();
    std::optional<std::string> report = std::move(kept().report);
    kept() = Kept{};
    if (report) {
        (void)show_message_box(settings.product_name,
                               failure_notice_text(settings.failure_text, *report));
    }
}

void unreadable_path(const NativePath& path)
{
    kept().unreadable_lines += unreadable_path_line(path);
}

}  // namespace

const VisibleRun visible_run{begin, runtime_absent, runtime_starts, end, unreadable_path};

std::optional<NativePath> runtime_log_path(std::u16string_view log_template,
                                           const NativePath& executable_path,
                                           VariableLookup variable)
{
    const std::optional<NativePath> folder = parent_folder(executable_path);
    if (!folder) return std::nullopt;
    std::optional<std::u16string> units = expand_template(log_template, *folder, variable);
    if (!units || !is_absolute_path(*units)) return std::nullopt;
    return NativePath{std::move(*units)};
}

std::u16string failure_notice_text(std::u16string_view release_text, std::string_view report)
{
    // The report starts with a line feed of its own, so that it starts on a line: after the
    // release's text and its line feed, that is the blank line. Its last line feed would be
    // an empty line at the foot of the box.
    if (release_text.empty() && report.starts_with('\n')) report.remove_prefix(1);
    if (report.ends_with('\n')) report.remove_suffix(1);
    std::u16string text(release_text);
    if (!release_text.empty()) text += u'\n';
    text += utf8_to_utf16_lossy(report);
    return text;
}

}  // namespace tovarn
