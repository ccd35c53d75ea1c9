#include "report/entry.hpp"

#include "base/internal_failure.hpp"
#include "base/module_function.hpp"
#include "base/system_calls.hpp"
#include "report/backtrace.hpp"
#include "report/fatal.hpp"
#include "report/report_runtime.hpp"

namespace tovarn {
namespace {

// What the stack-overflow handler may use of the stack after the guard page is hit.
constexpr ULONG stack_guarantee = 0x5000;

// Sees every exception first and handles none: a stack overflow gets its line, then
// ends the process by its ordinary course, without a report and without status 101.
LONG WINAPI on_exception(EXCEPTION_POINTERS* exception)
{
    if (exception->ExceptionRecord->ExceptionCode == EXCEPTION_STACK_OVERFLOW) {
        // Written as a report: a fatal failure raised while the line is written ends the
        // process at once, rather than unwinding out of an exception handler.
        const ReportingScope reporting;
        write_stack_overflow(write_report, current_thread_name(), GetCurrentThreadId());
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

void prepare_main_thread()
{
    record_main_thread();
    // From here on an internal failure of the platform services is a fatal failure, reported
    // where it is found.
    internal_failure_handler = report_internal_failure;

    (void)AddVectoredExceptionHandler(0, on_exception);
    ULONG guarantee = stack_guarantee;
    (void)SetThreadStackGuarantee(&guarantee);

    // Windows 10 1607 and later; an older kernel32 has no such export. The toolchain's
    // headers do not declare it, so its type is written here.
    HMODULE kernel32 = system_calls.GetModuleHandleA("kernel32");
    if (kernel32 == nullptr) return;
    auto describe = find_function<HRESULT WINAPI(HANDLE, PCWSTR)>(kernel32, "SetThreadDescription");
    if (describe == nullptr) return;
    (void)describe(GetCurrentThread(), L"main");
}

}  // namespace

int run_guarded(FunctionRef<void()> sequence)
{
    prepare_main_thread();
    int status = exit_status_success;
    try {
        run_in_backtrace_frame(sequence);
    } catch (const FatalFailure&) {
        // The report was written where the failure was raised; only the status is left.
        status = exit_status_fatal;
    }
    // Standard output would be flushed here; the launcher never writes to it.
    return status;
}

}  // namespace tovarn
