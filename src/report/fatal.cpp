#include "report/fatal.hpp"

#include <atomic>
#include <cstdint>
#include <string>

#include "base/fail_fast.hpp"
#include "base/win32.hpp"
#include "report/backtrace.hpp"
#include "report/report_runtime.hpp"
#include "report/system_message.hpp"

namespace tovarn {
namespace {

// Set by the first nested failure: a failure while writing its lines ends at once.
std::atomic<bool> nested_failure{false};

[[noreturn]] void end_nested_failure(std::string_view text, SourcePosition position)
{
    if (!nested_failure.exchange(true)) write_nested_failure(write_report, position, text);
    fail_fast();
}

}  // namespace

// Kept out of line and uncloned: the short backtrace knows these by their start.
[[gnu::noipa]] void fail_fatal(std::string_view text, SourcePosition position)
{
    const BacktraceMode mode = current_backtrace_mode();
    if (is_reporting_thread()) end_nested_failure(text, position);
    const DWORD thread_id = GetCurrentThreadId();
    const HeaderFields header{current_thread_name(), thread_id, position, text};
    const ReportTap* const tap = report_tap;
    {
        ReportingScope reporting;
        write_header_block(write_report, header);
        static const void* const machinery[] = {
            reinterpret_cast<const void*>(&fail_fatal),
            reinterpret_cast<const void*>(&fail_missing_value),
            reinterpret_cast<const void*>(&fail_operation),
            reinterpret_cast<const void*>(&report_internal_failure),
            reinterpret_cast<const void*>(&fail_internal),
        };
        // With a tap, each piece of the tail reaches it on its way to standard error.
        write_tail(tap != nullptr ? tap->tail : write_report, mode, report_state(),
                   [](ReportWriter write, BacktraceMode tail_mode) {
                       write_backtrace(write, tail_mode, machinery);
                   });
    }
    if (tap != nullptr) tap->reported(header, mode);
    // The report is complete; unwinding to the entry frame releases what the run holds.
    throw FatalFailure{};
}

[[gnu::noipa]] void fail_missing_value(std::string_view message, SourcePosition position)
{
    fail_fatal(message, position);
}

[[gnu::noipa]] void fail_operation(std::string_view message, const Failure& failure,
                                   SourcePosition position)
{
    if (const ReportTap* const tap = report_tap; tap != nullptr) tap->operation_failed(message, failure);
    std::string text(message);
    text += ": ";
    text += error_detail(failure);
    fail_fatal(text, position);
}

[[gnu::noipa]] void report_internal_failure(const InternalFailure& failure)
{
    if (!failure.cause) fail_fatal(failure.text, failure.position);
    std::string text(failure.text);
    text += error_text(*failure.cause);
    fail_fatal(text, failure.position);
}

}  // namespace tovarn
