// The console launcher (TOVARN_CONSOLE=ON): it starts java.exe, which gets the launcher's own
// standard handles, whatever each is, and shares its console; Ctrl+C on that console leaves
// the launcher waiting while the runtime decides. Skipped in a windowed build.
//
// The tests give the launcher a console of its own without a window (CREATE_NO_WINDOW); a
// sender attaches to it and sends Ctrl+C to every process on it, as a user's keyboard does.

#include "app_folder.hpp"
#include "host_refusal.hpp"
#include "launch_harness.hpp"
#include "release_expectations.hpp"

#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace tovarn::e2e::harness {
namespace {

constexpr DWORD ended_by_ctrl_c = 0xC000013A;  // STATUS_CONTROL_C_EXIT

class ConsoleLauncher : public ScratchTest {
protected:
    void SetUp() override
    {
        ScratchTest::SetUp();
        if (!expected::console()) GTEST_SKIP() << "this build is the windowed launcher (TOVARN_CONSOLE is OFF)";
    }
};

// A launch on a console of the launcher's own, without a window, with the handles given.
Launch on_own_console(HANDLE stdin_handle = nullptr, HANDLE stdout_handle = nullptr)
{
    Launch launch;
    launch.stdin_handle = stdin_handle;
    launch.stdout_handle = stdout_handle;
    launch.creation_flags = CREATE_NO_WINDOW;
    return launch;
}

bool on_console(const RuntimeRecord& record, DWORD process_id)
{
    return std::find(record.console_processes.begin(), record.console_processes.end(), process_id) !=
           record.console_processes.end();
}

TEST_F(ConsoleLauncher, StartsJavaExeAndWithoutItNothing)
{
    // A folder with only javaw.exe has no runtime for the console launcher.
    {
        const AppFolder app(under_root(L"windowed only"), {.program = RuntimeProgram::OtherName});
        const Ended ended = run_to_end(app.launcher(), on_own_console());
        EXPECT_EQ(ended.exit_code, 0u) << how_it_ended(ended);
        EXPECT_EQ(ended.report, "");
        EXPECT_FALSE(app.record()) << "javaw.exe was started";
    }
    const AppFolder app(under_root(L"console"));
    const Ended ended = run_to_end(app.launcher(), on_own_console());
    EXPECT_EQ(ended.exit_code, 0u) << how_it_ended(ended);
    const std::optional<RuntimeRecord> record = app.record();
    ASSERT_TRUE(record) << "java.exe was not started";
    EXPECT_EQ(printable(record->module_path), printable(join(app.program_folder(), L"java.exe")));
    // It shares the launcher's console.
    EXPECT_TRUE(on_console(*record, ended.process_id));
}

// Every byte the runtime writes reaches the caller's pipes as it is, and what the caller
// writes reaches the runtime's standard input, to its end.
TEST_F(ConsoleLauncher, StreamsPassThroughByteForByte)
{
    std::string input;
    for (int i = 0; i < 3000; ++i) input.push_back(static_cast<char>(i * 7));
    const AppFolder app(under_root(L"app"));
    app.control("write=pattern\nstdin=echo\n");

    Pipe in = make_pipe();
    SetHandleInformation(in.write.get(), HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(in.read.get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(in.write.get(), input.data(), static_cast<DWORD>(input.size()), &written, nullptr));
    in.write.reset();  // the end of the input, once it is read
    Pipe out = make_pipe();
    const Ended ended = run_to_end(app.launcher(), on_own_console(in.read.get(), out.write.get()));
    out.write.reset();
    ASSERT_EQ(ended.exit_code, 0u) << how_it_ended(ended);
    // Launcher and runtime have ended: every writer of the pipe is gone.
    const std::string stdout_bytes = read_to_end(out.read.get());
    EXPECT_EQ(stdout_bytes.size(), output_pattern(false).size() + input.size());
    EXPECT_TRUE(stdout_bytes == output_pattern(false) + input) << "standard output differs";
    // The harness reads the launcher's standard error; the runtime wrote all that is there.
    EXPECT_TRUE(ended.report == output_pattern(true)) << "standard error differs";

    const std::optional<RuntimeRecord> record = app.record();
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->stdin_handle.starts_with(L"pipe:")) << printable(record->stdin_handle);
    EXPECT_TRUE(record->stdout_handle.starts_with(L"pipe:")) << printable(record->stdout_handle);
    EXPECT_TRUE(record->stderr_handle.starts_with(L"pipe:")) << printable(record->stderr_handle);
}

TEST_F(ConsoleLauncher, TheRuntimeGetsTheLaunchersOwnHandlesWhateverEachIs)
{
    const std::wstring input_file = under_root(L"input.txt");
    write_file(input_file, "line from a file\r\n");
    const std::wstring output_file = under_root(L"output.txt");

    // Files: standard input read from one, standard output written to another.
    {
        const AppFolder app(under_root(L"files"));
        app.control("stdin=line\nwrite=pattern\n");
        Handle input(CreateFileW(input_file.c_str(), GENERIC_READ, FILE_SHARE_READ, &inheritable, OPEN_EXISTING, 0,
                                 nullptr));
        Handle output(CreateFileW(output_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS,
                                  0, nullptr));
        ASSERT_TRUE(input && output);
        const Ended ended = run_to_end(app.launcher(), on_own_console(input.get(), output.get()));
        ASSERT_EQ(ended.exit_code, 0u) << how_it_ended(ended);
        output.reset();
        EXPECT_TRUE(read_file(output_file) == output_pattern(false)) << "the output file differs";
        const std::optional<RuntimeRecord> record = app.record();
        ASSERT_TRUE(record);
        EXPECT_EQ(record->stdin_line, "line from a file\r\n");
        EXPECT_TRUE(record->stdin_handle.starts_with(L"disk:")) << printable(record->stdin_handle);
        EXPECT_TRUE(record->stdout_handle.starts_with(L"disk:")) << printable(record->stdout_handle);
    }
    // None, and no console: a launcher started detached, without standard input and
    // output, passes none on, and the runtime has no console either (the system would give
    // it a new one of its own).
    {
        const AppFolder app(under_root(L"none"));
        Launch launch;
        launch.creation_flags = DETACHED_PROCESS;
        const Ended ended = run_to_end(app.launcher(), launch);
        ASSERT_EQ(ended.exit_code, 0u) << how_it_ended(ended);
        const std::optional<RuntimeRecord> record = app.record();
        ASSERT_TRUE(record);
        EXPECT_EQ(record->stdin_handle, handle_none);
        EXPECT_EQ(record->stdout_handle, handle_none);
        EXPECT_TRUE(record->stderr_handle.starts_with(L"pipe:")) << printable(record->stderr_handle);
        EXPECT_EQ(record->console_processes.size(), 0u) << "the runtime has a console";
    }
    // The console: a launcher given no handles of the caller's has its console's, and so
    // has the runtime, on the same console.
    {
        const AppFolder app(under_root(L"console"));
        Launch launch = on_own_console();
        launch.no_stderr = true;
        launch.standard_handles = false;
        const Ended ended = run_to_end(app.launcher(), launch);
        ASSERT_EQ(ended.exit_code, 0u) << how_it_ended(ended);
        const std::optional<RuntimeRecord> record = app.record();
        ASSERT_TRUE(record);
        EXPECT_TRUE(on_console(*record, ended.process_id));
        for (const std::wstring* handle : {&record->stdin_handle, &record->stdout_handle, &record->stderr_handle}) {
            EXPECT_TRUE(handle->starts_with(L"console:")) << printable(*handle);
        }
    }
}

// Double-clicked, the launcher is opened by the shell (ShellExecuteEx), which gives a console
// program a new console of its own: the runtime shares it, its standard handles are that
// console's, and the shell's caller sees the runtime's status.
TEST_F(ConsoleLauncher, OpenedByTheShellItHasANewConsoleThatTheRuntimeShares)
{
    const AppFolder app(under_root(L"app"));
    app.control("exit=5\n");
    const std::wstring launcher = app.launcher();
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = launcher.c_str();
    info.nShow = SW_SHOWNORMAL;
    ASSERT_TRUE(ShellExecuteExW(&info)) << "error " << GetLastError();
    ASSERT_NE(info.hProcess, nullptr);
    const Handle process(info.hProcess);
    const std::optional<DWORD> status = wait_for_exit(process.get());
    ASSERT_TRUE(status.has_value()) << "the launcher did not end";
    EXPECT_EQ(status, expected::launcher_status(5));

    const std::optional<RuntimeRecord> record = app.record();
    ASSERT_TRUE(record) << "the runtime was not started";
    EXPECT_TRUE(on_console(*record, GetProcessId(process.get()))) << "the runtime is not on the launcher's console";
    EXPECT_TRUE(on_console(*record, record->process_id));
    for (const std::wstring* handle : {&record->stdin_handle, &record->stdout_handle, &record->stderr_handle}) {
        // Without a display, Wine makes the new console one whose buffers refuse
        // GetConsoleMode: character devices without a name (the null device has one).
        const bool refusing_console = under_wine() && *handle == L"char:";
        EXPECT_TRUE(handle->starts_with(L"console:") || refusing_console) << printable(*handle);
    }
}

// ---------------------------------------------------------------------------------------
// Ctrl+C and Ctrl+Break

// What the sender gave: nothing when the event was sent, otherwise its status (the failing
// call's error, plus 0x10000 for AttachConsole, 0x20000 for GenerateConsoleCtrlEvent).
std::optional<DWORD> send_console_event(DWORD launcher_id, DWORD event)
{
    const std::wstring sender = build_tree_path(TOVARN_E2E_EVENT_SENDER);
    std::wstring line = L"\"" + sender + L"\" " + std::to_wstring(launcher_id) + L" " + std::to_wstring(event);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(sender.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &info)) {
        return 0x40000 | GetLastError();
    }
    CloseHandle(info.hThread);
    const Handle process(info.hProcess);
    const std::optional<DWORD> status = wait_for_exit(process.get());
    if (!status) return 0x50000;
    if (*status == 0) return std::nullopt;
    return status;
}

class ConsoleEvents : public ConsoleLauncher {
protected:
    // Starts the launcher on a console of its own with the runtime's control text, and
    // waits until the runtime is up and set to take the event.
    Started start_waiting(const AppFolder& app, const std::string& control_text)
    {
        app.control(control_text + "signal=" + narrow(up_.name()) + "\nwait=" + narrow(never_.name()) + "\n");
        return start_until_running(app.launcher(), on_own_console(), up_.get());
    }

    NamedEvent up_;
    NamedEvent never_;  // never set: only an event ends the runtime
};

// The launcher's handler keeps it waiting; the runtime takes the event its own way and ends
// with 42, which becomes the launcher's status. A launcher that the event ended would have
// ended with Ctrl+C's own status (0xC000013A on Windows, 0 under Wine), not with 42.
TEST_F(ConsoleEvents, CtrlCLeavesTheLauncherWaitingForTheRuntimesEnd)
{
    const AppFolder app(under_root(L"app"));
    const Started launcher = start_waiting(app, "ctrl=42\n");
    ASSERT_TRUE(launcher.runtime_up) << how_it_ended(launcher);
    const std::optional<RuntimeRecord> record = app.record();
    ASSERT_TRUE(record);
    const Handle runtime(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, record->process_id));
    ASSERT_TRUE(runtime);
    const std::optional<DWORD> refused = send_console_event(launcher.running.process_id, CTRL_C_EVENT);
    ASSERT_EQ(refused, std::nullopt) << "the sender failed";
    const Ended ended = finish(launcher);
    EXPECT_EQ(ended.exit_code, expected::launcher_status(42)) << how_it_ended(ended);
    EXPECT_EQ(wait_for_exit(runtime.get()), 42u);
}

// The launcher does not set the process-wide flag that ignores Ctrl+C, which the runtime
// would inherit: a runtime with the default handling is ended by it, and the launcher then
// ends with the runtime's status.
TEST_F(ConsoleEvents, CtrlCStillEndsARuntimeThatDoesNotHandleIt)
{
    const AppFolder app(under_root(L"app"));
    const Started launcher = start_waiting(app, "");
    ASSERT_TRUE(launcher.runtime_up) << how_it_ended(launcher);
    const std::optional<RuntimeRecord> record = app.record();
    ASSERT_TRUE(record);
    const Handle runtime(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, record->process_id));
    ASSERT_TRUE(runtime);
    const std::optional<DWORD> refused = send_console_event(launcher.running.process_id, CTRL_C_EVENT);
    ASSERT_EQ(refused, std::nullopt) << "the sender failed";
    const std::optional<DWORD> runtime_status = wait_for_exit(runtime.get());
    ASSERT_TRUE(runtime_status.has_value()) << "Ctrl+C did not end the runtime";
    const Ended ended = finish(launcher);
    EXPECT_EQ(ended.exit_code, expected::launcher_status(*runtime_status)) << how_it_ended(ended);
    // Windows ends it with STATUS_CONTROL_C_EXIT; Wine 8 with 0.
    std::printf("the runtime ended by Ctrl+C with status 0x%lX\n", static_cast<unsigned long>(*runtime_status));
    if (!under_wine()) {
        EXPECT_EQ(*runtime_status, ended_by_ctrl_c);
    }
}

TEST_F(ConsoleEvents, CtrlBreakLeavesTheLauncherWaitingForTheRuntimesEnd)
{
    const AppFolder app(under_root(L"app"));
    const Started launcher = start_waiting(app, "ctrl=43\n");
    ASSERT_TRUE(launcher.runtime_up) << how_it_ended(launcher);
    const std::optional<DWORD> refused = send_console_event(launcher.running.process_id, CTRL_BREAK_EVENT);
    if (refused == (0x20000u | ERROR_INVALID_HANDLE) && under_wine()) {
        // Wine 8's GenerateConsoleCtrlEvent refuses Ctrl+Break with ERROR_INVALID_HANDLE for
        // every process group: nothing can deliver it here. The handler's answer to it is
        // tested at the seam (ConsoleControlSeam in win_tests).
        TerminateProcess(launcher.running.process.get(), 1);
        if (const std::optional<RuntimeRecord> record = app.record()) {
            const Handle runtime(OpenProcess(PROCESS_TERMINATE, FALSE, record->process_id));
            if (runtime) TerminateProcess(runtime.get(), 1);
        }
        GTEST_SKIP() << "Wine cannot deliver Ctrl+Break (GenerateConsoleCtrlEvent: error 6)";
    }
    ASSERT_EQ(refused, std::nullopt) << "the sender failed";
    const Ended ended = finish(launcher);
    EXPECT_EQ(ended.exit_code, expected::launcher_status(43)) << how_it_ended(ended);
}

}  // namespace
}  // namespace tovarn::e2e::harness
