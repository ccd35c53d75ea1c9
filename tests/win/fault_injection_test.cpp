// Every Win32 call whose failure the run has to survive long enough to report it is made
// to fail in turn, with a last error that cannot arise by chance. The whole run goes
// through the entry frame each time: the exit status, the report line on standard error
// and the order in which the handles taken so far were closed are checked.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/failure.hpp"
#include "base/unicode.hpp"
#include "base/win32.hpp"
#include "platform/child_process.hpp"
#include "platform/executable_path.hpp"
#include "report/describe.hpp"
#include "report/entry.hpp"
#include "report/system_message.hpp"
#include "run_sequence.hpp"
#include "pipes.hpp"
#include "seam.hpp"

namespace tovarn {
namespace {

using testing::ScopedCall;
using testing::command_interpreter;

enum class Fault {
    ModuleFileName,      // GetModuleFileNameW returns 0
    ModuleFileNameFull,  // GetModuleFileNameW fills the buffer without ERROR_INSUFFICIENT_BUFFER
    EnvironmentStrings,  // GetEnvironmentStringsW returns NULL
    CompareOrdinal,      // CompareStringOrdinal returns 0
    FullPathBatchTest,   // GetFullPathNameW in the batch-file test
    FullPathLongName,    // GetFullPathNameW for the application name of a long program path
    DuplicateStdin,      // DuplicateHandle of the standard input
    OpenStdout,          // CreateFileW of the null device for standard output
    OpenStderr,          // CreateFileW of the null device for standard error
    CreateProcess,       // CreateProcessW returns FALSE
    Wait,                // WaitForSingleObject returns WAIT_FAILED
    ExitCode,            // GetExitCodeProcess returns FALSE
};

// What the replaced calls see and do during one run.
struct RunState {
    Fault fault{};
    DWORD error = 0;
    std::u16string module_path;     // what GetModuleFileNameW reports
    HANDLE stdin_handle = nullptr;  // the launcher's standard input
    HANDLE stderr_handle = nullptr; // the launcher's standard error: the report pipe
    int null_opens = 0;
    int full_path_calls = 0;
    // Every handle the creation took, in order: the standard input duplicate, the two
    // null-device handles, the process, the main thread.
    std::vector<HANDLE> taken;
    std::vector<HANDLE> closed;
    HANDLE child_watcher = nullptr;  // a handle of the test's own on the real child
};

RunState* run = nullptr;

bool failing(Fault fault) { return run->fault == fault; }

template <class T>
T fail_with(T result)
{
    SetLastError(run->error);
    return result;
}

DWORD WINAPI module_file_name(HMODULE, LPWSTR buffer, DWORD size)
{
    if (failing(Fault::ModuleFileName)) return fail_with<DWORD>(0);
    if (failing(Fault::ModuleFileNameFull)) return fail_with<DWORD>(size);
    const std::u16string& path = run->module_path;
    if (path.size() >= size) return fail_with<DWORD>(size);  // not reached: paths are short
    std::copy(path.begin(), path.end(), reinterpret_cast<char16_t*>(buffer));
    buffer[path.size()] = L'\0';
    return static_cast<DWORD>(path.size());
}

LPWCH WINAPI environment_strings()
{
    if (failing(Fault::EnvironmentStrings)) return fail_with<LPWCH>(nullptr);
    return ::GetEnvironmentStringsW();
}

int WINAPI compare_ordinal(LPCWCH a, int a_length, LPCWCH b, int b_length, BOOL ignore_case)
{
    if (failing(Fault::CompareOrdinal)) return fail_with(0);
    return ::CompareStringOrdinal(a, a_length, b, b_length, ignore_case);
}

DWORD WINAPI full_path_name(LPCWSTR name, DWORD size, LPWSTR buffer, LPWSTR* file_part)
{
    // The first call of a run is the application name's for a long program path, and
    // the batch-file test's for a short one.
    if (run->full_path_calls++ == 0 &&
        (failing(Fault::FullPathBatchTest) || failing(Fault::FullPathLongName))) {
        return fail_with<DWORD>(0);
    }
    return ::GetFullPathNameW(name, size, buffer, file_part);
}

HANDLE WINAPI std_handle(DWORD which)
{
    if (which == STD_INPUT_HANDLE) return run->stdin_handle;
    if (which == STD_ERROR_HANDLE) return run->stderr_handle;
    return ::GetStdHandle(which);
}

BOOL WINAPI duplicate_handle(HANDLE source_process, HANDLE source, HANDLE target_process,
                             LPHANDLE target, DWORD access, BOOL inherit, DWORD options)
{
    if (failing(Fault::DuplicateStdin)) return fail_with(FALSE);
    const BOOL ok =
        ::DuplicateHandle(source_process, source, target_process, target, access, inherit, options);
    if (ok) run->taken.push_back(*target);
    return ok;
}

HANDLE WINAPI create_file(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                          DWORD disposition, DWORD flags, HANDLE template_file)
{
    const int open = run->null_opens++;
    if ((open == 0 && failing(Fault::OpenStdout)) || (open == 1 && failing(Fault::OpenStderr))) {
        return fail_with(INVALID_HANDLE_VALUE);
    }
    HANDLE file = ::CreateFileW(name, access, share, security, disposition, flags, template_file);
    if (file != INVALID_HANDLE_VALUE) run->taken.push_back(file);
    return file;
}

// The program of the plan does not exist; a real child is still needed for the wait. The
// command interpreter stands in for it with everything else the launcher chose (handles,
// flags, environment, inheritance): it reads a line from the inherited standard input,
// so it runs exactly as long as the test keeps that pipe open.
BOOL WINAPI create_process(LPCWSTR, LPWSTR, LPSECURITY_ATTRIBUTES process_attributes,
                           LPSECURITY_ATTRIBUTES thread_attributes, BOOL inherit, DWORD flags,
                           LPVOID environment, LPCWSTR current_directory, LPSTARTUPINFOW startup,
                           LPPROCESS_INFORMATION created)
{
    if (failing(Fault::CreateProcess)) return fail_with(FALSE);
    const std::wstring program = command_interpreter();
    std::wstring command_line = L"cmd.exe /c set /p x=";
    if (!::CreateProcessW(program.c_str(), command_line.data(), process_attributes,
                          thread_attributes, inherit, flags, environment, current_directory,
                          startup, created)) {
        return FALSE;
    }
    run->taken.push_back(created->hProcess);
    run->taken.push_back(created->hThread);
    ::DuplicateHandle(GetCurrentProcess(), created->hProcess, GetCurrentProcess(),
                      &run->child_watcher, 0, FALSE, DUPLICATE_SAME_ACCESS);
    return TRUE;
}

DWORD WINAPI wait_for(HANDLE handle, DWORD milliseconds)
{
    if (failing(Fault::Wait)) return fail_with<DWORD>(WAIT_FAILED);
    return ::WaitForSingleObject(handle, milliseconds);
}

BOOL WINAPI exit_code_of(HANDLE process, LPDWORD code)
{
    if (failing(Fault::ExitCode)) return fail_with(FALSE);
    return ::GetExitCodeProcess(process, code);
}

BOOL WINAPI close_handle(HANDLE handle)
{
    run->closed.push_back(handle);
    return ::CloseHandle(handle);
}

struct Pipe {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    Pipe()
    {
        SECURITY_ATTRIBUTES plain{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
        CreatePipe(&read, &write, &plain, 1 << 16);
    }
    ~Pipe()
    {
        close_write();
        ::CloseHandle(read);
    }
    void close_write()
    {
        if (write != nullptr) ::CloseHandle(write);
        write = nullptr;
    }
    std::string available() const { return testing::read_available(read); }
};

std::string utf8(std::u16string_view text)
{
    return utf16_to_utf8_strict(text).value_or("(invalid UTF-16)");
}

// The second and third line of a report: the header line and the failure's text.
struct ReportHead {
    std::string header;
    std::string text;
};

std::optional<ReportHead> report_head(const std::string& report)
{
    if (report.empty() || report[0] != '\n') return std::nullopt;
    const std::size_t header_end = report.find('\n', 1);
    if (header_end == std::string::npos) return std::nullopt;
    const std::size_t text_end = report.find('\n', header_end + 1);
    if (text_end == std::string::npos) return std::nullopt;
    return ReportHead{report.substr(1, header_end - 1),
                      report.substr(header_end + 1, text_end - header_end - 1)};
}

constexpr std::string_view path_failed = "Nie udało się pobrać ścieżki pliku wykonywalnego";
constexpr std::string_view spawn_failed = "Nie udało się uruchomić procesu Java";
constexpr std::string_view wait_failed = "Błąd podczas działania aplikacji";

// Handles are named by their place in RunState::taken.
enum Taken : int { StdinSlot, StdoutSlot, StderrSlot, Process, Thread };

struct FaultCase {
    const char* what;
    Fault fault;
    DWORD error;
    bool long_program;          // the program path gets 250 units
    std::string_view message;   // empty: an internal failure with its own text
    const char* position;       // of the header line, for the run sequence's own points
    const char* kind;           // the category of the error in the structured description
    std::string internal_text;  // the text of an internal failure
    std::vector<int> closes;    // what was closed, in order, as places in `taken`
    bool child_runs_on;         // a child was created and must outlive the launcher
};

class FaultInjection : public ::testing::Test {
protected:
    void SetUp() override { run = &state; }
    void TearDown() override { run = nullptr; }

    RunState state;
    ScopedCall<decltype(system_calls.GetModuleFileNameW)> s1{system_calls.GetModuleFileNameW,
                                                             module_file_name};
    ScopedCall<decltype(system_calls.GetEnvironmentStringsW)> s2{
        system_calls.GetEnvironmentStringsW, environment_strings};
    ScopedCall<decltype(system_calls.CompareStringOrdinal)> s3{system_calls.CompareStringOrdinal,
                                                               compare_ordinal};
    ScopedCall<decltype(system_calls.GetFullPathNameW)> s4{system_calls.GetFullPathNameW,
                                                           full_path_name};
    ScopedCall<decltype(system_calls.GetStdHandle)> s5{system_calls.GetStdHandle, std_handle};
    ScopedCall<decltype(system_calls.DuplicateHandle)> s6{system_calls.DuplicateHandle,
                                                          duplicate_handle};
    ScopedCall<decltype(system_calls.CreateFileW)> s7{system_calls.CreateFileW, create_file};
    ScopedCall<decltype(system_calls.CreateProcessW)> s8{system_calls.CreateProcessW,
                                                         create_process};
    ScopedCall<decltype(system_calls.WaitForSingleObject)> s9{system_calls.WaitForSingleObject,
                                                              wait_for};
    ScopedCall<decltype(system_calls.GetExitCodeProcess)> s10{system_calls.GetExitCodeProcess,
                                                              exit_code_of};
    ScopedCall<decltype(system_calls.CloseHandle)> s11{system_calls.CloseHandle, close_handle};
};

TEST_F(FaultInjection, EveryFailingCallIsReportedAndReleasesWhatWasTaken)
{
    const std::vector<int> slots = {StderrSlot, StdoutSlot, StdinSlot};
    const std::vector<int> all = {StderrSlot, StdoutSlot, StdinSlot, Process, Thread};
    const FaultCase cases[] = {
        {"GetModuleFileNameW fails", Fault::ModuleFileName, 1816, false, path_failed,
         "src\\main:10:39", "Uncategorized", "", {}, false},
        {"GetModuleFileNameW fills its buffer without asking for more",
         Fault::ModuleFileNameFull, 1816, false, "", nullptr, nullptr,
         "internal error: entered unreachable code", {}, false},
        {"GetEnvironmentStringsW fails", Fault::EnvironmentStrings, 1455, false, "", nullptr,
         nullptr, "failure getting env string from OS: " + error_text(SystemError{1455}), {},
         false},
        {"CompareStringOrdinal fails", Fault::CompareOrdinal, 1004, false, "", nullptr, nullptr,
         "comparing environment keys failed: " + error_text(SystemError{1004}), {}, false},
        {"GetFullPathNameW fails in the batch-file test", Fault::FullPathBatchTest, 206, false,
         spawn_failed, "src\\main:40:10", "InvalidFilename", "", {}, false},
        {"GetFullPathNameW fails for a long program path", Fault::FullPathLongName, 1450, true,
         spawn_failed, "src\\main:40:10", "Uncategorized", "", {}, false},
        {"DuplicateHandle fails for standard input", Fault::DuplicateStdin, 1453, false,
         spawn_failed, "src\\main:40:10", "Uncategorized", "", {}, false},
        {"CreateFileW fails for standard output", Fault::OpenStdout, 1392, false, spawn_failed,
         "src\\main:40:10", "Uncategorized", "", {StdinSlot}, false},
        {"CreateFileW fails for standard error", Fault::OpenStderr, 112, false, spawn_failed,
         "src\\main:40:10", "StorageFull", "", {StdoutSlot, StdinSlot}, false},
        {"CreateProcessW fails", Fault::CreateProcess, 193, false, spawn_failed,
         "src\\main:40:10", "Uncategorized", "", slots, false},
        {"WaitForSingleObject fails", Fault::Wait, 6, false, wait_failed, "src\\main:42:18",
         "Uncategorized", "", all, true},
        {"GetExitCodeProcess fails", Fault::ExitCode, 1460, false, wait_failed,
         "src\\main:42:18", "TimedOut", "", all, false},
        {"a negative code", Fault::CreateProcess, 0xE0434352, false, spawn_failed,
         "src\\main:40:10", "Uncategorized", "", slots, false},
    };

    wchar_t temp[MAX_PATH + 1];
    const DWORD temp_length = GetTempPathW(MAX_PATH + 1, temp);
    ASSERT_GT(temp_length, 0u);
    std::u16string folder(reinterpret_cast<const char16_t*>(temp), temp_length);
    folder += u"tovarn-faults";

    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        state = RunState{};
        state.fault = c.fault;
        state.error = c.error;
        std::u16string app = folder;
        // 250 units of program path: folder, the padding, \jre\bin\javaw.exe (18 units).
        if (c.long_program) app += u"\\" + std::u16string(250 - 18 - app.size() - 1, u'p');
        state.module_path = app + u"\\TovarnLauncher.exe";

        Pipe input;   // the child's standard input; open for as long as it should run
        Pipe report;  // the launcher's standard error
        state.stdin_handle = input.read;
        state.stderr_handle = report.write;
        if (!c.child_runs_on) input.close_write();

        const int status = run_guarded([] {
            run_sequence(current_executable_path, [](const NativePath&) { return true; },
                         LaunchSettings{});
        });
        EXPECT_EQ(status, 101);

        // The report: an empty line, the header for the main thread, the failure's text.
        const std::optional<ReportHead> head = report_head(report.available());
        ASSERT_TRUE(head.has_value());
        const std::string thread = "thread 'main' (" + std::to_string(GetCurrentThreadId()) +
                                   ") failed at ";
        EXPECT_TRUE(head->header.starts_with(thread)) << head->header;
        if (c.message.empty()) {
            EXPECT_EQ(head->text, c.internal_text);
        } else {
            const std::int32_t code = static_cast<std::int32_t>(c.error);
            EXPECT_EQ(head->header, thread + c.position + ":");
            const std::string detail_start = std::string(c.message) + ": Os { code: " +
                                             signed_decimal(code) + ", kind: " + c.kind +
                                             ", message: \"";
            EXPECT_TRUE(head->text.starts_with(detail_start)) << head->text;
            EXPECT_EQ(head->text,
                      std::string(c.message) + ": " + error_detail(SystemError{code}));
        }

        // Exactly the handles taken so far were closed, in the order given by the case.
        std::vector<HANDLE> expected;
        for (int place : c.closes) {
            ASSERT_LT(static_cast<std::size_t>(place), state.taken.size());
            expected.push_back(state.taken[place]);
        }
        EXPECT_EQ(state.closed, expected);
        EXPECT_EQ(state.taken.size(), c.closes.size());

        if (state.child_watcher != nullptr) {
            if (c.child_runs_on) {
                EXPECT_EQ(::WaitForSingleObject(state.child_watcher, 0),
                          static_cast<DWORD>(WAIT_TIMEOUT))
                    << "the child must outlive the failed launcher";
                input.close_write();
            }
            EXPECT_EQ(::WaitForSingleObject(state.child_watcher, 60000),
                      static_cast<DWORD>(WAIT_OBJECT_0));
            ::CloseHandle(state.child_watcher);
        }
    }
}

}  // namespace
}  // namespace tovarn
