// A small program that ends the way its first argument names, so that a test can read
// its report from a pipe and look at its exit status. It links the launcher's report, its
// entry frame and its allocation functions.

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "base/fail_fast.hpp"
#include "base/internal_failure.hpp"
#include "base/system_calls.hpp"
#include "report/entry.hpp"
#include "report/fatal.hpp"
#include "run_sequence.hpp"
#include "visible_run.hpp"

namespace tovarn {
namespace {

constexpr SourcePosition spawn_position{"src\\main", 40, 10};
constexpr SourcePosition probe_position{"tests\\report\\report_probe", 7, 3};

// An internal failure with a cause, as the platform services raise theirs.
constexpr InternalFailure probe_internal_failure{"probe internal failure: ", SystemError{2},
                                                 probe_position};

void handler_that_returns(const InternalFailure&) {}

// Volatile, so that no allocation below is folded away or known to fail in advance.
volatile std::size_t huge_request = std::size_t{1} << 62;
volatile int recursion_sink = 0;
void* volatile allocation_sink = nullptr;

[[gnu::noinline]] void probe_inner() { fail_fatal("probe failure", probe_position); }
[[gnu::noinline]] void probe_outer()
{
    probe_inner();
    asm volatile("");
}

[[gnu::noinline]] int overflow_stack(int depth)
{
    volatile char ballast[4096];
    ballast[0] = static_cast<char>(depth);
    recursion_sink = recursion_sink + ballast[0];
    return overflow_stack(depth + 1) + ballast[1];
}

void missing_parent()
{
    run_sequence([]() -> Result<NativePath> { return NativePath{}; },
                 [](const NativePath&) { return false; }, LaunchSettings{});
}

// A console whose code page is not UTF-8, standing in for one: what WriteConsoleW is
// given goes to the real standard error as UTF-8.
BOOL WINAPI console_mode(HANDLE, DWORD* mode)
{
    *mode = ENABLE_PROCESSED_OUTPUT;
    return TRUE;
}
UINT WINAPI central_european_code_page() { return 852; }
BOOL WINAPI console_to_pipe(HANDLE handle, const void* units, DWORD count, DWORD* written, void*)
{
    char bytes[3 * 4096];
    const int size = WideCharToMultiByte(CP_UTF8, 0, static_cast<const wchar_t*>(units),
                                         static_cast<int>(count), bytes, sizeof(bytes), nullptr,
                                         nullptr);
    DWORD ignored = 0;
    WriteFile(handle, bytes, static_cast<DWORD>(size), &ignored, nullptr);
    *written = count;
    return TRUE;
}
int conversions = 0;
int WINAPI conversion_failing_once(UINT code_page, DWORD flags, LPCCH bytes, int size,
                                   LPWSTR units, int capacity)
{
    if (conversions++ == 0) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    return MultiByteToWideChar(code_page, flags, bytes, size, units, capacity);
}

void use_fake_console(bool failing_conversion)
{
    system_calls.GetConsoleMode = console_mode;
    system_calls.GetConsoleOutputCP = central_european_code_page;
    system_calls.WriteConsoleW = console_to_pipe;
    if (failing_conversion) system_calls.MultiByteToWideChar = conversion_failing_once;
}

// The first write is left pending and its wait finds it still so.
int byte_writes = 0;
NTSTATUS NTAPI write_left_pending(HANDLE file, HANDLE event, PIO_APC_ROUTINE apc, PVOID context,
                                  PIO_STATUS_BLOCK block, PVOID buffer, ULONG length,
                                  PLARGE_INTEGER offset, PULONG key)
{
    if (byte_writes++ == 0) return static_cast<NTSTATUS>(STATUS_PENDING);
    return NtWriteFile(file, event, apc, context, block, buffer, length, offset, key);
}
DWORD WINAPI wait_returns_at_once(HANDLE, DWORD) { return WAIT_OBJECT_0; }

// A second allocation failure, raised while the first one's backtrace is written.
NTSTATUS NTAPI write_failing_at_backtrace(HANDLE file, HANDLE event, PIO_APC_ROUTINE apc,
                                          PVOID context, PIO_STATUS_BLOCK block, PVOID buffer,
                                          ULONG length, PLARGE_INTEGER offset, PULONG key)
{
    const std::string_view bytes(static_cast<const char*>(buffer), length);
    if (bytes.starts_with("stack backtrace:")) allocation_sink = ::operator new(huge_request / 2);
    return NtWriteFile(file, event, apc, context, block, buffer, length, offset, key);
}

// An install folder of 253 units, as a reader found one: a module's path in it is longer
// than MAX_PATH.
const std::wstring long_install_folder =
    L"C:\\" + std::wstring(120, L'p') + L"\\" + std::wstring(129, L'q');

// Every module as if it lay in the long install folder, with the contract of the real call:
// a buffer that is too small gets what fits and a terminator, and the call answers its size
// with ERROR_INSUFFICIENT_BUFFER.
DWORD WINAPI module_in_long_folder(HMODULE module, LPWSTR buffer, DWORD size)
{
    wchar_t real[MAX_PATH];
    const DWORD length = GetModuleFileNameW(module, real, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 0;
    const std::wstring_view real_path(real, length);
    const std::wstring path =
        long_install_folder + std::wstring(real_path.substr(real_path.find_last_of(L'\\')));
    if (size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (path.size() >= size) {
        path.copy(buffer, size - 1);
        buffer[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    path.copy(buffer, path.size());
    buffer[path.size()] = 0;
    return static_cast<DWORD>(path.size());
}

// No symbol services, as for the stripped launcher: every frame is named by its module.
HMODULE WINAPI no_library(LPCWSTR, HANDLE, DWORD)
{
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

// A failure box whose user32 is a stand-in: every box shown says so on standard output, and
// is dismissed at once. The station is a visible one.
HMODULE const boxes_module = reinterpret_cast<HMODULE>(0x7ab00000);
HWINSTA WINAPI visible_station() { return reinterpret_cast<HWINSTA>(0x7ab00010); }
BOOL WINAPI station_flags(HANDLE, int, PVOID information, DWORD, LPDWORD)
{
    static_cast<USEROBJECTFLAGS*>(information)->dwFlags = WSF_VISIBLE;
    return TRUE;
}
int WINAPI box_to_output(HWND, LPCWSTR, LPCWSTR, UINT)
{
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "a box\n", 6, &written, nullptr);
    return IDOK;
}
HMODULE WINAPI boxes_library(LPCWSTR, HANDLE, DWORD) { return boxes_module; }
FARPROC WINAPI boxes_function(HMODULE module, LPCSTR name)
{
    if (module != boxes_module) return GetProcAddress(module, name);
    const std::string_view wanted = name;
    if (wanted == "GetProcessWindowStation") return reinterpret_cast<FARPROC>(&visible_station);
    if (wanted == "GetUserObjectInformationW") return reinterpret_cast<FARPROC>(&station_flags);
    if (wanted == "MessageBoxW") return reinterpret_cast<FARPROC>(&box_to_output);
    return nullptr;
}
constexpr VisibleSettings failure_box{.product_name = u"Żółw Edytor", .failure_dialog = true, .run = &visible_run};

// The run with the failure box, its launcher located by `locate`.
int boxed(Result<NativePath> (*locate)())
{
    system_calls.LoadLibraryExW = boxes_library;
    system_calls.GetProcAddress = boxes_function;
    return run_guarded([locate] {
        run_sequence(locate, [](const NativePath&) { return false; }, LaunchSettings{.visible = &failure_box});
    });
}

int run(std::string_view scenario)
{
    // The failure box's run, ending in a report (the box comes), or in a way that does not
    // unwind (no box can come): a nested failure, memory that cannot be had, a stack overflow.
    if (scenario == "boxed-report") return boxed([]() -> Result<NativePath> { return NativePath{}; });
    if (scenario == "boxed-nested") {
        use_fake_console(true);
        return boxed([]() -> Result<NativePath> { return NativePath{}; });
    }
    if (scenario == "boxed-allocation") {
        return boxed([]() -> Result<NativePath> {
            allocation_sink = ::operator new(huge_request);
            return NativePath{};
        });
    }
    if (scenario == "boxed-stack-overflow") {
        return boxed([]() -> Result<NativePath> {
            recursion_sink = overflow_stack(0);
            return NativePath{};
        });
    }
    if (scenario == "missing-parent") return run_guarded(missing_parent);
    if (scenario == "operation") {
        return run_guarded([] {
            fail_operation("Nie udało się uruchomić procesu Java", SystemError{2}, spawn_position);
        });
    }
    if (scenario == "backtrace") return run_guarded(probe_outer);
    if (scenario == "two-reports") {
        const int first = run_guarded(probe_inner);
        const int second = run_guarded(probe_inner);
        return first == exit_status_fatal && second == exit_status_fatal ? exit_status_fatal : 1;
    }
    if (scenario == "long-text") {
        return run_guarded([] { fail_fatal(std::string(600, 'w') + "ł", probe_position); });
    }
    if (scenario == "console") {
        use_fake_console(false);
        return run_guarded(missing_parent);
    }
    if (scenario == "nested") {
        use_fake_console(true);
        return run_guarded(missing_parent);
    }
    if (scenario == "pending") {
        system_calls.NtWriteFile = write_left_pending;
        system_calls.WaitForSingleObject = wait_returns_at_once;
        return run_guarded(missing_parent);
    }
    if (scenario == "allocation") return run_guarded([] { allocation_sink = ::operator new(huge_request); });
    if (scenario == "allocation-after-report") {
        (void)run_guarded(probe_inner);
        return run_guarded([] { allocation_sink = ::operator new[](huge_request); });
    }
    if (scenario == "allocation-in-backtrace") {
        system_calls.NtWriteFile = write_failing_at_backtrace;
        return run_guarded([] { allocation_sink = ::operator new(huge_request); });
    }
    if (scenario == "long-module-path") {
        system_calls.LoadLibraryExW = no_library;
        system_calls.GetModuleFileNameW = module_in_long_folder;
        return run_guarded(probe_outer);
    }
    // A fatal failure raised while the allocation-failure line or the stack-overflow line
    // is written: the console conversion refuses the line.
    if (scenario == "nested-in-allocation") {
        use_fake_console(true);
        return run_guarded([] { allocation_sink = ::operator new(huge_request); });
    }
    if (scenario == "nested-in-stack-overflow") {
        // The exception alone, with the stack to spare that the stand-in console's
        // conversions need twice over; the handler writes its line whatever raised it.
        use_fake_console(true);
        return run_guarded([] { RaiseException(EXCEPTION_STACK_OVERFLOW, 0, 0, nullptr); });
    }
    if (scenario == "fail-fast") fail_fast();
    // An internal failure inside the entry frame, which installs the report's handler;
    // outside it, with no handler; and with a handler that returns.
    if (scenario == "internal") return run_guarded([] { fail_internal(probe_internal_failure); });
    if (scenario == "internal-unhandled") fail_internal(probe_internal_failure);
    if (scenario == "internal-handler-returns") {
        internal_failure_handler = handler_that_returns;
        fail_internal(probe_internal_failure);
    }
    if (scenario == "stack-overflow") return run_guarded([] { recursion_sink = overflow_stack(0); });
    if (scenario == "normal") return run_guarded([] {});
    // What a plain load by name would do, to show that a planted library is within reach.
    if (scenario == "load-by-name") return LoadLibraryW(L"dbghelp.dll") != nullptr ? 0 : 1;
    return 2;
}

}  // namespace
}  // namespace tovarn

int main(int argc, char** argv)
{
    if (argc < 2) return 2;
    return tovarn::run(argv[1]);
}
