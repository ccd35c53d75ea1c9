#include "report/fatal.hpp"

#include <atomic>
#include <cstdint>
#include <string>

#include "base/fail_fast.hpp"
#include "base/system_calls.hpp"
#include "report/backtrace.hpp"
#include "report/describe.hpp"
#include "report/report_runtime.hpp"
#include "report/standard_error.hpp"
#include "report/system_message.hpp"

namespace tovarn {
namespace {

ReportState state;

// Held from the first byte of a header block to the last byte of its tail, so that the
// reports of two threads never interleave.
SRWLOCK report_lock = SRWLOCK_INIT;

// The thread that holds the report lock, 0 when none does. The lock is not recursive: a
// failure raised while its own thread writes a report must not wait for it.
std::atomic<DWORD> reporting_thread{0};

// Set by the first nested failure: a failure while writing its lines ends at once.
std::atomic<bool> nested_failure{false};

std::atomic<DWORD> main_thread{0};

// "0" and "full" are the only values that are not Short; a longer value needs no reading.
constexpr DWORD mode_value_units = 8;

BacktraceMode read_backtrace_variable()
{
    wchar_t value[mode_value_units];
    // The name is a literal, terminated past the end of its view. No allocation: this may
    // run for a report about memory.
    const auto* name = reinterpret_cast<const wchar_t*>(backtrace_variable.data());
    SetLastError(0);
    const DWORD units = system_calls.GetEnvironmentVariableW(name, value, mode_value_units);
    if (units == 0) {
        // 0 is both "unset" (ERROR_ENVVAR_NOT_FOUND) and "set to the empty value".
        if (GetLastError() != 0) return parse_backtrace_mode(std::nullopt);
        return parse_backtrace_mode(u"");
    }
    if (units >= mode_value_units) return BacktraceMode::Short;
    return parse_backtrace_mode(from_wide(value, units));
}

[[noreturn]] void end_nested_failure(std::string_view text, SourcePosition position)
{
    if (!nested_failure.exchange(true)) write_nested_failure(write_report, position, text);
    fail_fast();
}

}  // namespace

ReportingScope::ReportingScope() : holds_lock_(reporting_thread.load() != GetCurrentThreadId())
{
    if (!holds_lock_) return;
    AcquireSRWLockExclusive(&report_lock);
    reporting_thread.store(GetCurrentThreadId());
}

ReportingScope::~ReportingScope()
{
    if (!holds_lock_) return;
    reporting_thread.store(0);
    ReleaseSRWLockExclusive(&report_lock);
}

void record_main_thread() { main_thread.store(GetCurrentThreadId()); }

std::string_view current_thread_name()
{
    return GetCurrentThreadId() == main_thread.load() ? main_thread_name : unnamed_thread_name;
}

BacktraceMode current_backtrace_mode() { return backtrace_mode(state, read_backtrace_variable); }

ReportState& report_state() { return state; }

Result<void> write_report(std::string_view bytes) { return write_all_standard_error(bytes); }

// Kept out of line and uncloned: the short backtrace knows these by their start.
[[gnu::noipa]] void fail_fatal(std::string_view text, SourcePosition position)
{
    const BacktraceMode mode = current_backtrace_mode();
    const DWORD thread_id = GetCurrentThreadId();
    if (reporting_thread.load() == thread_id) end_nested_failure(text, position);
    {
        ReportingScope reporting;
        write_header_block(write_report, {current_thread_name(), thread_id, position, text});
        static const void* const machinery[] = {
            reinterpret_cast<const void*>(&fail_fatal),
            reinterpret_cast<const void*>(&fail_missing_value),
            reinterpret_cast<const void*>(&fail_operation),
            reinterpret_cast<const void*>(&report_internal_failure),
            reinterpret_cast<const void*>(&fail_internal),
        };
        write_tail(write_report, mode, state, [](ReportWriter write, BacktraceMode tail_mode) {
            write_backtrace(write, tail_mode, machinery);
        });
    }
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
