#pragma once

// What the end-to-end tests share: text and path helpers, files and folders, pipes, an
// event with a name, environment blocks, reading back what the stand-in runtime recorded,
// and starting the real launcher with chosen handles, environment and current folder
// (placed in a job object of its own when a test wants its accounting), started again
// when the host refused a process creation.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "application_folder.hpp"
#include "host_refusal.hpp"
#include "pipes.hpp"
#include "record.hpp"

namespace tovarn::e2e::harness {

using testing::copy_file;
using testing::join;
using testing::make_folder;
using testing::read_available;
using testing::write_file;

// Generous bounds: a test that exceeds one fails instead of hanging. Nothing waits for
// them to pass; every wait ends as soon as its event or process does.
inline constexpr DWORD process_bound_ms = 60000;
inline constexpr DWORD event_bound_ms = 60000;

// ---------------------------------------------------------------------------------------
// Text

inline std::wstring widen(std::string_view utf8)
{
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

inline std::string narrow(std::wstring_view text)
{
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// Makes UTF-16 readable in assertion messages, NUL units included.
inline std::string printable(std::wstring_view text)
{
    std::string out;
    for (wchar_t unit : text) {
        if (unit == L'\0') out += "\\0";
        else out += narrow(std::wstring_view(&unit, 1));
    }
    return out;
}

inline std::wstring replace_all(std::wstring text, std::wstring_view from, std::wstring_view to)
{
    for (std::size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// A file of the build tree as a program under Wine names it: Wine's Z: drive is /.
inline std::wstring build_tree_path(const char* unix_path)
{
    return replace_all(L"Z:" + widen(unix_path), L"/", L"\\");
}

// The programs that every end-to-end test program is built with.
inline std::wstring launcher_source() { return build_tree_path(TOVARN_E2E_LAUNCHER); }
inline std::wstring stand_in_source() { return build_tree_path(TOVARN_E2E_STAND_IN); }

// ---------------------------------------------------------------------------------------
// Handles and files

class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Handle& operator=(Handle&& other) noexcept
    {
        reset();
        handle_ = std::exchange(other.handle_, nullptr);
        return *this;
    }
    ~Handle() { reset(); }
    [[nodiscard]] HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    void reset()
    {
        if (handle_ != nullptr) CloseHandle(std::exchange(handle_, nullptr));
    }

private:
    HANDLE handle_ = nullptr;
};

// For handles that the launcher is to inherit.
inline SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};

inline std::optional<std::string> read_file(const std::wstring& path)
{
    Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return std::nullopt;
    std::string bytes;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
    return bytes;
}

inline bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Removes what a folder holds, and the folder itself unless keep_folder is set.
inline void remove_tree(const std::wstring& folder, bool keep_folder = false)
{
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW(join(folder, L"*").c_str(), &data);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring_view name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = join(folder, name);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) remove_tree(path);
            else DeleteFileW(path.c_str());
        } while (FindNextFileW(search, &data));
        FindClose(search);
    }
    if (!keep_folder) RemoveDirectoryW(folder.c_str());
}

// ---------------------------------------------------------------------------------------
// Pipes and events

struct Pipe {
    Handle read;
    Handle write;
};

// A pipe whose write end the launcher inherits; the read end stays with the test. The
// buffer holds a whole report, so a launcher never waits for a test that reads only
// after it has ended.
inline Pipe make_pipe()
{
    HANDLE read = nullptr, write = nullptr;
    if (!CreatePipe(&read, &write, &inheritable, 1 << 16)) return {};
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    return {Handle(read), Handle(write)};
}

// Reads until the last writer has closed its end. Only for pipes whose writers are all
// known to end: a child of the launcher inherits every inheritable handle the launcher has.
inline std::string read_to_end(HANDLE pipe)
{
    std::string bytes;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(pipe, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
    return bytes;
}

// A manual-reset event with a name of its own, for the stand-in to signal or wait on.
class NamedEvent {
public:
    NamedEvent()
    {
        static unsigned counter = 0;
        name_ = L"tovarn-e2e-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter);
        handle_ = Handle(CreateEventW(nullptr, TRUE, FALSE, name_.c_str()));
    }
    [[nodiscard]] const std::wstring& name() const { return name_; }
    [[nodiscard]] HANDLE get() const { return handle_.get(); }

private:
    std::wstring name_;
    Handle handle_;
};

// ---------------------------------------------------------------------------------------
// Environment blocks

inline std::wstring environment_block(const std::vector<std::wstring>& entries)
{
    std::wstring block;
    for (const std::wstring& entry : entries) {
        block += entry;
        block += L'\0';
    }
    if (entries.empty()) block += L'\0';
    block += L'\0';
    return block;
}

inline std::vector<std::wstring> block_entries(std::wstring_view block)
{
    std::vector<std::wstring> entries;
    while (!block.empty() && block.front() != L'\0') {
        const std::size_t end = block.find(L'\0');
        entries.emplace_back(block.substr(0, end));
        block.remove_prefix(end == std::wstring_view::npos ? block.size() : end + 1);
    }
    return entries;
}

inline std::wstring_view entry_name(std::wstring_view entry)
{
    const std::size_t eq = entry.find(L'=', 1);
    return entry.substr(0, eq);
}

// The environment every launch gets unless a test says otherwise. It holds no backtrace
// variable, whatever the environment of the test run.
inline std::vector<std::wstring> plain_environment() { return {L"Path=C:\\windows\\system32;C:\\windows"}; }

// ---------------------------------------------------------------------------------------
// What the stand-in recorded

struct RuntimeRecord {
    std::wstring command_line;
    std::wstring environment;  // the raw block, final NUL pair included
    std::wstring current_dir;
    std::wstring module_path;
    DWORD process_id = 0;
    std::wstring stdin_handle, stdout_handle, stderr_handle;
    std::optional<std::string> stdin_line;
    std::vector<DWORD> console_processes;  // the ids of the processes on its console

    [[nodiscard]] std::vector<std::wstring> environment_entries() const { return block_entries(environment); }

    // The values of the entries whose name is exactly `name`, letter case heeded.
    [[nodiscard]] std::vector<std::wstring> values_of(std::wstring_view name) const
    {
        std::vector<std::wstring> values;
        for (const std::wstring& entry : environment_entries()) {
            if (entry_name(entry) == name) values.push_back(entry.substr(name.size() + 1));
        }
        return values;
    }
};

// The record the stand-in wrote at `record_path`, or nothing when there is none whole.
inline std::optional<RuntimeRecord> read_record(const std::wstring& record_path)
{
    const std::optional<std::string> bytes = read_file(record_path);
    if (!bytes) return std::nullopt;
    const std::optional<std::vector<Field>> fields = parse_record(*bytes);
    if (!fields) return std::nullopt;
    auto text = [&](const char* tag) {
        const Field* field = find_field(*fields, tag);
        return field != nullptr ? as_wide(field->payload) : std::wstring();
    };
    RuntimeRecord record;
    record.command_line = text(tag_command_line);
    record.environment = text(tag_environment);
    record.current_dir = text(tag_current_dir);
    record.module_path = text(tag_module_path);
    if (const Field* pid = find_field(*fields, tag_process_id); pid != nullptr && pid->payload.size() == 4) {
        std::memcpy(&record.process_id, pid->payload.data(), 4);
    }
    record.stdin_handle = text(tag_stdin);
    record.stdout_handle = text(tag_stdout);
    record.stderr_handle = text(tag_stderr);
    if (const Field* line = find_field(*fields, tag_stdin_line)) record.stdin_line = line->payload;
    if (const Field* console = find_field(*fields, tag_console)) {
        record.console_processes.resize(console->payload.size() / 4);
        std::memcpy(record.console_processes.data(), console->payload.data(), record.console_processes.size() * 4);
    }
    return record;
}

// ---------------------------------------------------------------------------------------
// Starting the launcher
//
// Every launch goes through `start`, and through `run_to_end` or `start_until_running`
// when the test waits for its end or for its runtime: they start it again after a refusal
// of the host (see host_refusal.hpp), and `try_again` is the one place that decides so.

// A job that a launcher is placed in, and with it every process it starts: the job's
// accounting tells how many processes ever ran and how many still do.
class Job {
public:
    Job() : job_(CreateJobObjectW(nullptr, nullptr)) {}
    [[nodiscard]] HANDLE get() const { return job_.get(); }

    [[nodiscard]] std::optional<JOBOBJECT_BASIC_ACCOUNTING_INFORMATION> accounting() const
    {
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
        DWORD got = 0;
        if (!QueryInformationJobObject(job_.get(), JobObjectBasicAccountingInformation, &info, sizeof info, &got)) {
            return std::nullopt;
        }
        return info;
    }

private:
    Handle job_;
};

struct Launch {
    std::wstring application_name;  // empty: the launcher path itself
    std::wstring arguments;         // appended to the quoted launcher path, after one space
    std::vector<std::wstring> environment = plain_environment();
    // Every handle passed in must be inheritable; NULL is passed on as NULL.
    HANDLE stdin_handle = nullptr;
    HANDLE stdout_handle = nullptr;
    // Standard error is a pipe of the harness, read when the launcher has ended: its report
    // is what tells a refusal of the host apart from a fault. Only a test of a launcher
    // without standard error sets this, and the launcher then gets NULL.
    bool no_stderr = false;
    // Started suspended, placed in a job of its own, then let run.
    bool in_job = false;
    std::wstring current_dir;  // empty: the test's own
    std::wstring desktop;      // the window station and desktop; empty: the test's own
    // Left suspended for the test to let go (ResumeThread on Running::thread), so that
    // several launches can start at the same moment.
    bool suspended = false;
    // Further creation flags (CREATE_NO_WINDOW gives a console launcher a console of its
    // own without a window); and whether the handles above are passed at all
    // (STARTF_USESTDHANDLES): without them a console launcher has its console's.
    DWORD creation_flags = 0;
    bool standard_handles = true;
};

struct Running {
    Handle process;
    Handle thread;
    DWORD process_id = 0;
    DWORD thread_id = 0;
};

// A launcher as the harness started it, with what tells how it ends.
struct Started {
    Running running;  // empty when it could not be started
    std::optional<DWORD> creation_error;
    std::optional<Job> job;  // with Launch::in_job
    Handle stderr_read;      // the read end of its standard error, unless Launch::no_stderr
    // Set by start_until_running: its runtime is up, or it ended before that.
    bool runtime_up = false;
    std::optional<Ended> ended;
};

// The retries of the test that is running; the fixture starts each test with a full count.
inline RetryBudget& this_test_retries()
{
    static RetryBudget budget;
    return budget;
}

// The one place that decides whether an attempt is tried again: only after a refusal of
// the host, and only while the test's budget lasts. Each retry is printed with its report
// on standard output, which ctest keeps in its log.
inline bool try_again(const Ended& ended)
{
    const Decision decision = this_test_retries().decide(ended);
    if (decision.kind == Decision::GiveUp) ADD_FAILURE() << decision.message;
    if (decision.kind != Decision::Retry) return false;
    std::printf("%s\n", decision.message.c_str());
    std::fflush(stdout);
    if (ended.job) {
        // Nothing of a refused launch may be left running, and it may have begun no more
        // than its one runtime. Wine does begin it now and then: a refused launch's job was
        // seen to count two processes, with nothing running and no start of the runtime
        // logged, so the new process ended before any of its own code ran. Whether the
        // runtime ran is for the test to check (the counting runtime logs each start).
        EXPECT_LE(ended.job->TotalProcesses, 2u) << "a refused launch began more than its launcher and one runtime";
        EXPECT_EQ(ended.job->ActiveProcesses, 0u) << "a refused launch left a process running";
        EXPECT_EQ(ended.job->TotalTerminatedProcesses, 0u);
    }
    return true;
}

namespace detail {

inline Started start_once(const std::wstring& launcher, const Launch& launch)
{
    Started started;
    std::wstring command_line = L"\"" + launcher + L"\"";
    if (!launch.arguments.empty()) command_line += L" " + launch.arguments;
    std::wstring block = environment_block(launch.environment);
    const std::wstring& name = launch.application_name.empty() ? launcher : launch.application_name;
    Pipe err;
    if (!launch.no_stderr) {
        err = make_pipe();
        if (!err.write) {
            ADD_FAILURE() << "cannot make a pipe: error " << GetLastError();
            return started;
        }
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (launch.standard_handles) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = launch.stdin_handle;
        startup.hStdOutput = launch.stdout_handle;
        startup.hStdError = err.write.get();
    }
    std::wstring desktop = launch.desktop;
    if (!desktop.empty()) startup.lpDesktop = desktop.data();
    PROCESS_INFORMATION info{};
    const DWORD flags = CREATE_UNICODE_ENVIRONMENT | launch.creation_flags |
                        (launch.in_job || launch.suspended ? CREATE_SUSPENDED : 0);
    if (!CreateProcessW(name.c_str(), command_line.data(), nullptr, nullptr, TRUE, flags, block.data(),
                        launch.current_dir.empty() ? nullptr : launch.current_dir.c_str(), &startup, &info)) {
        started.creation_error = GetLastError();
        return started;
    }
    started.running.process = Handle(info.hProcess);
    started.running.thread = Handle(info.hThread);
    started.running.process_id = info.dwProcessId;
    started.running.thread_id = info.dwThreadId;
    // Only the launcher (and the runtime it starts) may hold the write end now.
    started.stderr_read = std::move(err.read);
    if (launch.in_job) {
        started.job.emplace();
        if (!AssignProcessToJobObject(started.job->get(), info.hProcess)) {
            ADD_FAILURE() << "cannot place the launcher in its job: error " << GetLastError();
        }
        if (!launch.suspended) ResumeThread(info.hThread);
    }
    return started;
}

}  // namespace detail

// Starts the launcher as `launch` says, again when the host refuses the creation.
inline Started start(const std::wstring& launcher, const Launch& launch = {})
{
    for (;;) {
        Started started = detail::start_once(launcher, launch);
        if (started.running.process || !started.creation_error) return started;
        if (try_again(failed_creation(*started.creation_error))) continue;
        ADD_FAILURE() << "cannot start " << printable(launch.application_name.empty() ? launcher
                                                                                       : launch.application_name)
                      << ": error " << *started.creation_error;
        return started;
    }
}

// The exit code, or nothing when the process did not end within the bound.
inline std::optional<DWORD> wait_for_exit(HANDLE process, DWORD bound_ms = process_bound_ms)
{
    if (WaitForSingleObject(process, bound_ms) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    if (!GetExitCodeProcess(process, &code)) return std::nullopt;
    return code;
}

inline bool has_ended(HANDLE process) { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }

// Waits for the launcher's end and takes down how it ended. Its standard error is read as
// far as it is filled and no further: the runtime inherits every inheritable handle of the
// launcher, so the write end stays open while a runtime runs, and no end of file comes.
inline Ended finish(const Started& started, DWORD bound_ms = process_bound_ms)
{
    Ended ended;
    ended.creation_error = started.creation_error;
    ended.process_id = started.running.process_id;
    ended.thread_id = started.running.thread_id;
    if (!started.running.process) return ended;
    ended.exit_code = wait_for_exit(started.running.process.get(), bound_ms);
    if (started.stderr_read) ended.report = read_available(started.stderr_read.get());
    if (started.job) ended.job = started.job->accounting();
    return ended;
}

// How a launch ended, for the message of an assertion about it.
inline std::string how_it_ended(const Ended& ended)
{
    if (!ended.started()) return "not started: error " + std::to_string(ended.creation_error.value_or(0));
    if (!ended.exit_code) return "did not end within its bound";
    return "exit status " + std::to_string(*ended.exit_code) + ", standard error: " +
           (ended.report ? "\"" + *ended.report + "\"" : std::string("not read"));
}

inline std::string how_it_ended(const Started& started)
{
    if (started.ended) return how_it_ended(*started.ended);
    return started.runtime_up ? "running, its runtime up" : "running, its runtime not up within its bound";
}

// Starts the launcher and waits for its end, again after a refusal of the host.
inline Ended run_to_end(const std::wstring& launcher, const Launch& launch = {})
{
    for (;;) {
        const Ended ended = finish(start(launcher, launch));
        if (!ended.exit_code || !try_again(ended)) return ended;
    }
}

// Starts `count` launches and waits until the runtime of each is up, started again where
// the host refused. `ready` is signalled once for each runtime that is up, a semaphore
// (released once by each) unless there is one launch. Which launch a signal came from is
// not known, but every launch that still runs needs one, and a runtime signals only after
// its creation succeeded. A launch that ends first for any other reason keeps that end in
// `ended`; on time-out no runtime counts as up.
inline std::vector<Started> start_until_running(const std::wstring& launcher, const Launch& launch,
                                                std::size_t count, HANDLE ready, DWORD bound_ms = event_bound_ms)
{
    std::vector<Started> launches;
    if (count + 1 > MAXIMUM_WAIT_OBJECTS) {
        ADD_FAILURE() << "at most " << MAXIMUM_WAIT_OBJECTS - 1 << " launches can be waited for";
        return launches;
    }
    for (std::size_t i = 0; i < count; ++i) launches.push_back(start(launcher, launch));
    const ULONGLONG deadline = GetTickCount64() + bound_ms;
    std::size_t arrived = 0;
    for (;;) {
        std::vector<HANDLE> handles = {ready};
        std::vector<Started*> running;
        for (Started& started : launches) {
            if (!started.running.process) {
                if (!started.ended) started.ended = finish(started);
            } else if (!started.ended) {
                handles.push_back(started.running.process.get());
                running.push_back(&started);
            }
        }
        if (arrived >= running.size()) {
            for (Started* started : running) started->runtime_up = true;
            return launches;
        }
        const ULONGLONG now = GetTickCount64();
        const DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
        const DWORD woke = WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, left);
        if (woke == WAIT_OBJECT_0) {
            ++arrived;
        } else if (woke > WAIT_OBJECT_0 && woke < WAIT_OBJECT_0 + handles.size()) {
            Started& ended_first = *running[woke - WAIT_OBJECT_0 - 1];
            Ended ended = finish(ended_first);
            if (try_again(ended)) ended_first = start(launcher, launch);
            else ended_first.ended = std::move(ended);
        } else {
            return launches;
        }
    }
}

// The same for one launch; `ready` may then be an event.
inline Started start_until_running(const std::wstring& launcher, const Launch& launch, HANDLE ready)
{
    std::vector<Started> launches = start_until_running(launcher, launch, 1, ready);
    return std::move(launches.front());
}

// The error that CreateProcessW gives here for an application name and a command line, or
// nothing when the program starts (it is started suspended and ended before it runs); asked
// again when the host refuses.
inline std::optional<DWORD> creation_error_for_line(const std::wstring& application_name, std::wstring command_line)
{
    for (;;) {
        std::wstring line = command_line;  // CreateProcessW may write into it
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (!CreateProcessW(application_name.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                            nullptr, nullptr, &startup, &info)) {
            const DWORD code = GetLastError();
            if (try_again(failed_creation(code))) continue;
            return code;
        }
        TerminateProcess(info.hProcess, 1);
        WaitForSingleObject(info.hProcess, process_bound_ms);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        return std::nullopt;
    }
}

// The same with the command line made of `program` (the application name unless given) in
// quotes.
inline std::optional<DWORD> creation_error(const std::wstring& application_name, const std::wstring& program = {})
{
    return creation_error_for_line(application_name,
                                   L"\"" + (program.empty() ? application_name : program) + L"\"");
}

// ---------------------------------------------------------------------------------------
// Programs this system cannot start

inline bool under_wine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// Under Wine: the Unix name of a path (whose last component need not exist), or nothing.
inline std::string unix_name(const std::wstring& path)
{
    using UnixName = char*(CDECL*)(LPCWSTR);
    const auto to_unix = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (to_unix == nullptr) return {};
    char* name = to_unix(path.c_str());
    if (name == nullptr) return {};
    std::string unix(name);
    HeapFree(GetProcessHeap(), 0, name);
    return unix;
}

// Under Wine: runs a Unix program with these arguments, the program's path first, and waits
// for it; gives whether it ended with status 0. (CreateProcessW starts a Unix program too,
// but gives no handle to wait for.)
inline bool run_unix(std::vector<std::string> arguments)
{
    using Spawn = LONG(CDECL*)(char* const*, int);
    const auto spawn = reinterpret_cast<Spawn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "__wine_unix_spawnvp")));
    if (spawn == nullptr) return false;
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return spawn(argv.data(), /*wait=*/1) == 0;
}

// The system error that a report of the spawn failure names (its third line, after an empty
// line and the header), or nothing when the report is not one.
inline std::optional<DWORD> spawn_failure_code(const std::string& report)
{
    const std::string start = "Nie udało się uruchomić procesu Java: Os { code: ";
    const std::size_t header = report.find('\n', 1);
    if (report.empty() || report[0] != '\n' || header == std::string::npos) return std::nullopt;
    if (report.compare(header + 1, start.size(), start) != 0) return std::nullopt;
    const std::size_t at = header + 1 + start.size();
    const std::size_t end = report.find(", ", at);
    if (end == std::string::npos || end == at) return std::nullopt;
    return static_cast<DWORD>(std::stoul(report.substr(at, end - at)));
}

// Checks a launcher whose runtime's program this system refuses to start: status 101 and the
// spawn failure with the error the test's own creation got (`refusal`). Wine cannot start a
// program whose name is this long and makes the name it looks for of the current folder
// and units of memory it never filled (WINEDEBUG=trace+process shows them): the error then
// depends on those units, 2 for one caller and 123 or 6 for another, so under Wine any
// system error is taken, and printed. Windows gives every caller the same error.
inline void expect_refused_start(const Ended& ended, DWORD refusal)
{
    EXPECT_EQ(ended.exit_code, 101u);
    const std::string report = ended.report.value_or("");
    const std::optional<DWORD> reported = spawn_failure_code(report);
    ASSERT_TRUE(reported.has_value()) << report;
    if (*reported == refusal) return;
    std::printf("  the launcher was refused with error %lu, the test with %lu\n", static_cast<unsigned long>(*reported),
                static_cast<unsigned long>(refusal));
    EXPECT_TRUE(under_wine()) << report;
}

// ---------------------------------------------------------------------------------------
// Fixture: a scratch folder of its own for every test, removed afterwards

class ScratchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        this_test_retries() = RetryBudget();
        static unsigned counter = 0;
        wchar_t temp[MAX_PATH + 1];
        const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
        ASSERT_GT(n, 0u);
        root_ = join(std::wstring(temp, n),
                     L"tovarn-e2e-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter));
        // The expected command lines of the tests assume that only the tests' own folder
        // names bring spaces.
        ASSERT_EQ(root_.find_first_of(L" \t"), std::wstring::npos) << printable(root_);
        remove_tree(root_);
        make_folder(root_);
    }
    void TearDown() override { remove_tree(root_); }

    [[nodiscard]] std::wstring under_root(std::wstring_view relative) const { return join(root_, relative); }

    std::wstring root_;
};

}  // namespace tovarn::e2e::harness
