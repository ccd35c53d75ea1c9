#pragma once

#include <string_view>

#include "base/failure.hpp"
#include "report/report_layout.hpp"

namespace tovarn {

// The report's process-wide state on Windows, shared by the fatal failure, the entry
// frame and the allocation hooks.

// Marks the calling thread as writing a report while it lives, so that a fatal failure
// raised meanwhile on this thread ends the process at once instead of starting a report
// of its own. It holds the report lock, unless the thread holds it already (a failure
// raised inside a report): then it changes nothing. The report lock is not recursive.
class ReportingScope {
public:
    ReportingScope();
    ~ReportingScope();
    ReportingScope(const ReportingScope&) = delete;
    ReportingScope& operator=(const ReportingScope&) = delete;

private:
    bool holds_lock_;
};

// Whether the calling thread is writing a report: a fatal failure raised now is nested.
[[nodiscard]] bool is_reporting_thread();

// Called once by the entry frame: reports of this thread name it "main".
void record_main_thread();
[[nodiscard]] std::string_view current_thread_name();

// The backtrace mode, read from the environment the first time it is needed.
[[nodiscard]] BacktraceMode current_backtrace_mode();
[[nodiscard]] ReportState& report_state();

// One write-all of report bytes to standard error.
[[nodiscard]] Result<void> write_report(std::string_view bytes);

// Where a copy of each fatal failure's report goes besides standard error, for a release
// that shows it in a message box or appends it to the runtime's log (visible_run.hpp). On
// the failing thread, `operation_failed` is given a failed operation's message and failure
// before its report is written; `tail` writes each write-all of the tail (the note line or a
// backtrace) in place of write_report, which it calls with the same bytes and whose result
// it gives; then `reported` is given the header's fields once the report is complete, before
// the run unwinds. None of them may raise a fatal failure.
struct ReportTap {
    Result<void> (*tail)(std::string_view bytes);
    void (*reported)(const HeaderFields& header, BacktraceMode mode);
    void (*operation_failed)(std::string_view message, const Failure& failure);
};

// The installed tap: none (null) until a release's run installs one when it begins, and
// again once it has ended. Only such a release's image writes it, so any other image reads a
// null that the link folds away.
extern const ReportTap* report_tap;

}  // namespace tovarn
