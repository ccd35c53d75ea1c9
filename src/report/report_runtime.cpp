#include "report/report_runtime.hpp"

#include <atomic>
#include <optional>

#include "base/system_calls.hpp"
#include "report/standard_error.hpp"

namespace tovarn {
namespace {

ReportState state;

// Held from the first byte of a header block to the last byte of its tail, so that the
// reports of two threads never interleave.
SRWLOCK report_lock = SRWLOCK_INIT;

// The thread that holds the report lock, 0 when none does. The lock is not recursive: a
// failure raised while its own thread writes a report must not wait for it.
std::atomic<DWORD> reporting_thread{0};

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

}  // namespace

const ReportTap* report_tap = nullptr;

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

bool is_reporting_thread() { return reporting_thread.load() == GetCurrentThreadId(); }

void record_main_thread() { main_thread.store(GetCurrentThreadId()); }

std::string_view current_thread_name()
{
    return GetCurrentThreadId() == main_thread.load() ? main_thread_name : unnamed_thread_name;
}

BacktraceMode current_backtrace_mode() { return backtrace_mode(state, read_backtrace_variable); }

ReportState& report_state() { return state; }

Result<void> write_report(std::string_view bytes) { return write_all_standard_error(bytes); }

}  // namespace tovarn
