// The runs of the runtime at the seam: the whole launcher through the entry frame, with the
// launcher's path reported by a replaced GetModuleFileNameW and a CreateProcessW that starts
// the command interpreter for real, each run's exit code and duration given by replaced
// GetExitCodeProcess and the restarts' clock. Here the exit status of each setting, the restarts
// and their bound, a restart whose creation fails, the console launcher's handler routine
// (which Wine cannot send every event to: Ctrl+Break, and a console's close, a logoff or a
// shutdown, none of which a test can cause here) and the creation of a console runtime by a
// launcher without a console.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/console_control.hpp"
#include "platform/executable_path.hpp"
#include "base/win32.hpp"
#include "report/system_message.hpp"
#include "platform/runtime_log_text.hpp"
#include "run_sequence.hpp"
#include "visible_run.hpp"
#include "pipes.hpp"
#include "scratch_files.hpp"
#include "seam.hpp"

namespace tovarn {
namespace {

using testing::ScopedCall;

constexpr DWORD test_refusal = 1816;  // ERROR_NOT_ENOUGH_QUOTA: not a code a creation gives here

// What the replaced calls do and saw during one run of the launcher.
struct Script {
    std::vector<DWORD> exit_codes;    // the runtime's code for each run; the last repeats
    std::vector<DWORD> durations_ms;  // how long each run takes; the last repeats
    int refuse_creation = -1;         // the creation (counted from 0) that fails with test_refusal
    DWORD console_processes = 1;      // what GetConsoleProcessList gives
    // Called in the first creation, after the child exists.
    void (*on_first_creation)() = nullptr;

    int creations = 0;
    int waits = 0;
    std::vector<DWORD> flags;
    int console_queries = 0;
    ULONGLONG clock = 1'000'000;
    bool clock_at_start = true;
    std::vector<PHANDLER_ROUTINE> handlers;
    std::vector<BOOL> handler_adds;
};

Script* script = nullptr;
HANDLE report_pipe = nullptr;

template <class T>
T nth(const std::vector<T>& items, int index)
{
    return items.empty() ? T{} : items[std::min<std::size_t>(static_cast<std::size_t>(index), items.size() - 1)];
}

DWORD WINAPI module_path(HMODULE, LPWSTR buffer, DWORD size)
{
    return testing::report_module_path(u"C:\\Apps\\Zolw\\zolw.exe", buffer, size);
}

BOOL WINAPI create_process(LPCWSTR, LPWSTR, LPSECURITY_ATTRIBUTES process_attributes,
                           LPSECURITY_ATTRIBUTES thread_attributes, BOOL inherit, DWORD flags, LPVOID environment,
                           LPCWSTR current_folder, LPSTARTUPINFOW startup, LPPROCESS_INFORMATION information)
{
    const int creation = script->creations++;
    script->flags.push_back(flags);
    if (creation == script->refuse_creation) {
        SetLastError(test_refusal);
        return FALSE;
    }
    wchar_t folder[MAX_PATH];
    const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    const std::wstring program = std::wstring(folder, n) + L"\\cmd.exe";
    std::wstring line = L"cmd.exe /c exit 0";
    if (!::CreateProcessW(program.c_str(), line.data(), process_attributes, thread_attributes, inherit, flags,
                          environment, current_folder, startup, information)) {
        return FALSE;
    }
    if (creation == 0 && script->on_first_creation != nullptr) script->on_first_creation();
    return TRUE;
}

BOOL WINAPI exit_code_of(HANDLE process, LPDWORD code)
{
    if (!::GetExitCodeProcess(process, code)) return FALSE;
    *code = nth(script->exit_codes, script->waits++);
    return TRUE;
}

// The restarts' clock: two readings a run, one before its creation and one after its wait.
std::uint64_t tick_count()
{
    if (!script->clock_at_start) script->clock += nth(script->durations_ms, script->waits - 1);
    script->clock_at_start = !script->clock_at_start;
    return script->clock;
}

DWORD WINAPI console_process_list(LPDWORD list, DWORD count)
{
    ++script->console_queries;
    if (script->console_processes == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (count >= 1) list[0] = GetCurrentProcessId();
    return script->console_processes;
}

BOOL WINAPI set_handler(PHANDLER_ROUTINE routine, BOOL add)
{
    script->handlers.push_back(routine);
    script->handler_adds.push_back(add);
    return TRUE;
}

HANDLE WINAPI std_handle(DWORD which) { return which == STD_ERROR_HANDLE ? report_pipe : ::GetStdHandle(which); }

const ConsoleControl* const no_console_control = nullptr;

// Restarts on `code`, measured by the script's clock.
Restarts restarts_on(std::uint32_t code, RestartLimit limit = {})
{
    return {.exit_code = code, .limit = limit, .clock_ms = tick_count};
}

class RunEndingSeam : public ::testing::Test {
protected:
    void SetUp() override
    {
        SECURITY_ATTRIBUTES plain{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
        ASSERT_TRUE(CreatePipe(&report_read_, &report_pipe, &plain, 1 << 16));
    }
    void TearDown() override
    {
        script = nullptr;
        CloseHandle(report_pipe);
        CloseHandle(report_read_);
        report_pipe = nullptr;
    }

    // The launcher's whole run, its runtime present, as the script says, and its exit status
    // as the launcher's main function makes it.
    static int run(Script& s, const LaunchSettings& settings)
    {
        script = &s;
        std::uint32_t status = 0;
        const int guarded = run_guarded([&] {
            status = run_sequence(current_executable_path, [](const NativePath&) { return true; }, settings);
        });
        return process_exit_status(guarded, status);
    }

    std::string reports() { return testing::read_available(report_read_); }

    HANDLE report_read_ = nullptr;
    ScopedCall<decltype(system_calls.GetModuleFileNameW)> locate_{system_calls.GetModuleFileNameW, module_path};
    ScopedCall<decltype(system_calls.CreateProcessW)> create_{system_calls.CreateProcessW, create_process};
    ScopedCall<decltype(system_calls.GetExitCodeProcess)> exit_code_{system_calls.GetExitCodeProcess, exit_code_of};
    ScopedCall<decltype(console_calls.GetConsoleProcessList)> console_{console_calls.GetConsoleProcessList,
                                                                       console_process_list};
    ScopedCall<decltype(console_calls.SetConsoleCtrlHandler)> handler_{console_calls.SetConsoleCtrlHandler,
                                                                       set_handler};
    ScopedCall<decltype(system_calls.GetStdHandle)> std_handles_{system_calls.GetStdHandle, std_handle};
};

TEST_F(RunEndingSeam, TheExitStatusIsZeroOrTheRuntimesCode)
{
    for (const DWORD code : {0x0u, 0x1u, 0xFFu, 0x65u, 0xC0000005u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(code);
        Script zero{.exit_codes = {code}};
        EXPECT_EQ(run(zero, LaunchSettings{}), 0);
        Script runtime{.exit_codes = {code}};
        EXPECT_EQ(static_cast<DWORD>(run(runtime, {.exit_status = ExitStatus::Runtime})), code);
        EXPECT_EQ(runtime.creations, 1);
    }
    EXPECT_EQ(reports(), "");
}

TEST_F(RunEndingSeam, RestartsWhileTheRuntimeAsksAndTheBoundAllows)
{
    constexpr DWORD again = 0xC0DE0001;
    struct Case {
        const char* what;
        std::vector<DWORD> exit_codes;
        std::vector<DWORD> durations_ms;
        RestartLimit limit;
        int creations;
        DWORD status;  // with the exit status runtime
    };
    const Case cases[] = {
        {"twice, then another code", {again, again, 3}, {50}, {}, 3, 3},
        {"always, each run quick: five restarts", {again}, {50}, {}, 6, again},
        {"always, each just under the bound", {again}, {9999}, {}, 6, again},
        {"a long run in between starts the count again", {again}, {50, 50, 50, 10000, 50}, {}, 10, again},
        {"a bound of two quick restarts", {again}, {50}, {.quick_restarts = 2}, 3, again},
        {"a bound measured in a second", {again}, {1500, 900}, {.quick_restarts = 1, .quick_run_ms = 1000}, 3, again},
        {"no restart code's run: once", {0}, {50}, {}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script s{.exit_codes = c.exit_codes, .durations_ms = c.durations_ms};
        const Restarts restarts = restarts_on(again, c.limit);
        EXPECT_EQ(static_cast<DWORD>(run(s, {.exit_status = ExitStatus::Runtime, .restarts = &restarts})), c.status);
        EXPECT_EQ(s.creations, c.creations);
    }
    // The bound reached, the windowed launcher's status is 0, as after any run.
    Script bounded{.exit_codes = {again}, .durations_ms = {50}};
    const Restarts restarts = restarts_on(again);
    EXPECT_EQ(run(bounded, {.restarts = &restarts}), 0);
    EXPECT_EQ(bounded.creations, 6);
    // Without a restart code the same runtime is started once.
    Script once{.exit_codes = {again}};
    EXPECT_EQ(static_cast<DWORD>(run(once, {.exit_status = ExitStatus::Runtime})), again);
    EXPECT_EQ(once.creations, 1);
    EXPECT_EQ(reports(), "");
}

TEST_F(RunEndingSeam, ARestartWhoseCreationFailsIsTheSpawnFailure)
{
    Script s{.exit_codes = {7}, .refuse_creation = 2};
    const Restarts restarts = restarts_on(7);
    EXPECT_EQ(run(s, {.exit_status = ExitStatus::Runtime, .restarts = &restarts}), 101);
    EXPECT_EQ(s.creations, 3);
    EXPECT_EQ(s.waits, 2);
    const std::string written = reports();
    const std::string line = "\nNie udało się uruchomić procesu Java: " + error_detail(SystemError{test_refusal}) + "\n";
    const std::size_t at = written.find(line);
    EXPECT_NE(at, std::string::npos) << written;
    EXPECT_EQ(written.find(line, at + 1), std::string::npos) << "more than one report: " << written;
}

// ---------------------------------------------------------------------------------------
// The console launcher

TEST_F(RunEndingSeam, TheHandlerRoutineKeepsTheLauncherThroughCtrlCAndCtrlBreak)
{
    Script s{.exit_codes = {0}};
    EXPECT_EQ(run(s, {.console_control = &shared_console_control}), 0);
    // One routine, added once, before the runtime was started; never the NULL routine, whose
    // flag the runtime would inherit.
    ASSERT_EQ(s.handlers.size(), 1u);
    EXPECT_NE(s.handlers[0], nullptr);
    EXPECT_EQ(s.handler_adds[0], TRUE);
    const PHANDLER_ROUTINE routine = s.handlers[0];
    EXPECT_EQ(routine(CTRL_C_EVENT), TRUE);
    EXPECT_EQ(routine(CTRL_BREAK_EVENT), TRUE);
    // Codes that are no event of the system's go on to the next routine.
    EXPECT_EQ(routine(3), FALSE);
    EXPECT_EQ(routine(7), FALSE);
    EXPECT_FALSE(shared_console_control.closing());

    // A windowed launcher installs nothing.
    Script windowed{.exit_codes = {0}};
    EXPECT_EQ(run(windowed, {.console_control = no_console_control}), 0);
    EXPECT_TRUE(windowed.handlers.empty());
}

DWORD close_event = 0;
HANDLE close_thread = nullptr;

DWORD WINAPI send_close(LPVOID routine)
{
    return static_cast<DWORD>(reinterpret_cast<PHANDLER_ROUTINE>(routine)(close_event));
}

// Sent while the first runtime runs: the routine takes the event on a thread of its own, as
// the system runs it, and the runtime ends only once the launcher knows.
void close_the_console()
{
    close_thread = CreateThread(nullptr, 0, send_close, reinterpret_cast<LPVOID>(script->handlers.at(0)), 0, nullptr);
    for (int i = 0; i < 10000 && !shared_console_control.closing(); ++i) Sleep(1);
}

TEST_F(RunEndingSeam, OnTheConsolesCloseTheRunEndsWithTheRuntimesStatusAndNoRestart)
{
    for (const DWORD event : {static_cast<DWORD>(CTRL_CLOSE_EVENT), static_cast<DWORD>(CTRL_LOGOFF_EVENT),
                              static_cast<DWORD>(CTRL_SHUTDOWN_EVENT)}) {
        SCOPED_TRACE(event);
        close_event = event;
        Script s{.exit_codes = {9}, .on_first_creation = close_the_console};
        const Restarts restarts = restarts_on(9);
        const LaunchSettings settings{
            .console_control = &shared_console_control, .exit_status = ExitStatus::Runtime, .restarts = &restarts};
        EXPECT_EQ(run(s, settings), 9);
        EXPECT_EQ(s.creations, 1) << "the runtime was started again on a closing console";
        // The routine has not returned: once it does, the system ends the launcher at once,
        // with a status of its own.
        ASSERT_NE(close_thread, nullptr);
        EXPECT_EQ(WaitForSingleObject(close_thread, 0), static_cast<DWORD>(WAIT_TIMEOUT));
        CloseHandle(close_thread);
        close_thread = nullptr;
    }
    // The next run of the console launcher starts afresh: it restarts as asked.
    Script s{.exit_codes = {9, 0}};
    const Restarts restarts = restarts_on(9);
    EXPECT_EQ(run(s, {.console_control = &shared_console_control, .restarts = &restarts}), 0);
    EXPECT_EQ(s.creations, 2);
}

TEST_F(RunEndingSeam, AConsoleRuntimeOfALauncherWithoutAConsoleIsStartedDetached)
{
    struct Case {
        const char* what;
        const ConsoleControl* control;
        DWORD console_processes;
        bool detached;
    };
    const Case cases[] = {
        {"console launcher on a console", &shared_console_control, 2, false},
        {"console launcher alone on its console", &shared_console_control, 1, false},
        {"console launcher without a console", &shared_console_control, 0, true},
        {"windowed launcher without a console", no_console_control, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script s{.exit_codes = {0}, .console_processes = c.console_processes};
        EXPECT_EQ(run(s, {.console_control = c.control}), 0);
        ASSERT_EQ(s.flags.size(), 1u);
        EXPECT_EQ(s.flags[0], CREATE_UNICODE_ENVIRONMENT | (c.detached ? DETACHED_PROCESS : 0u));
    }
}

// ---------------------------------------------------------------------------------------
// The runtime's log

// The lines of a log, each without the time at its start ("--- 2026-03-05 14:07:09 +01:00 ").
std::vector<std::string> lines_without_time(const std::string& log)
{
    constexpr std::size_t time = 31;
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < log.size();) {
        const std::size_t end = log.find('\n', at);
        const std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
        lines.push_back(line.size() > time ? line.substr(time) : line);
        at += line.size();
    }
    return lines;
}

// After each run the log says how it ended: the exit status, and the restart, the restart
// bound reached, or the launcher's end. A console that is being closed ends the restarts
// without any bound reached.
TEST_F(RunEndingSeam, TheLogSaysHowEachRunEnded)
{
    const std::u16string folder = testing::temp_folder() + u"tovarn-run-ending-log";
    const std::u16string log = folder + u"\\zolw.log";
    const VisibleSettings visible{.runtime_log = log, .run = &visible_run};
    constexpr DWORD again = 75;
    using enum RunFollowUp;
    struct Case {
        const char* what;
        std::vector<DWORD> exit_codes;
        bool restarts;
        bool console_closes;
        std::vector<std::pair<DWORD, RunFollowUp>> ends;
    };
    const Case cases[] = {
        {"asked twice, then another code", {again, again, 3}, true, false, {{again, Restart}, {again, Restart}, {3, End}}},
        {"asked every time",
         {again},
         true,
         false,
         {{again, Restart}, {again, Restart}, {again, Restart}, {again, Restart}, {again, Restart},
          {again, RestartBoundReached}}},
        {"asked of a release that does not restart", {again}, false, false, {{again, End}}},
        {"asked as the console is closed", {again}, true, true, {{again, End}}},
        {"a status beyond 0x7FFFFFFF", {0xC0000005}, true, false, {{0xC0000005, End}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::remove_tree(folder);
        close_event = CTRL_CLOSE_EVENT;
        Script s{.exit_codes = c.exit_codes, .durations_ms = {50},
                 .on_first_creation = c.console_closes ? close_the_console : nullptr};
        const Restarts restarts = restarts_on(again);
        const LaunchSettings settings{.runtime_stdout = StreamChoice::Log,
                                      .runtime_stderr = StreamChoice::Log,
                                      .console_control = c.console_closes ? &shared_console_control : nullptr,
                                      .restarts = c.restarts ? &restarts : nullptr,
                                      .visible = &visible};
        EXPECT_EQ(run(s, settings), 0);
        if (close_thread != nullptr) {
            CloseHandle(close_thread);
            close_thread = nullptr;
        }
        std::vector<std::string> expected;
        const LocalTime any{2026, 3, 5, 14, 7, 9};
        for (const auto& [code, follow_up] : c.ends) {
            expected.push_back(lines_without_time(run_marker(any, GetCurrentProcessId())).front());
            expected.push_back(lines_without_time(run_end_line(any, GetCurrentProcessId(), code, follow_up)).front());
        }
        EXPECT_EQ(lines_without_time(testing::read_bytes(log)), expected);
    }
    testing::remove_tree(folder);
    EXPECT_EQ(reports(), "");
}

}  // namespace
}  // namespace tovarn
