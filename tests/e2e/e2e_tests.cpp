// End-to-end runs of the real TovarnLauncher.exe. Each test lays out an application
// folder (a copy of the launcher, the stand-in runtime as jre\bin\javaw.exe, a lib
// folder), starts the launcher with standard handles and an environment block of its
// own choosing, waits for it, and reads back what the stand-in recorded and what the
// launcher wrote to standard error.

#include "app_folder.hpp"
#include "host_refusal.hpp"
#include "launch_harness.hpp"
#include "release_expectations.hpp"

#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "report/report_layout.hpp"

namespace tovarn::e2e::harness {
namespace {

// ---------------------------------------------------------------------------------------
// What Wine adds to an environment

bool same_ignoring_case(std::wstring_view a, std::wstring_view b)
{
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}

// Wine puts its own WINE... variables and SystemRoot and SystemDrive into the
// environment of every process it starts, whatever block the parent passed.
bool added_by_wine(std::wstring_view entry)
{
    const std::wstring_view name = entry_name(entry);
    return (name.size() >= 4 && same_ignoring_case(name.substr(0, 4), L"WINE")) ||
           same_ignoring_case(name, L"SystemRoot") || same_ignoring_case(name, L"SystemDrive");
}

std::vector<std::wstring> without_wine_additions(std::vector<std::wstring> entries)
{
    std::erase_if(entries, added_by_wine);
    return entries;
}

// ---------------------------------------------------------------------------------------
// Fixture: a scratch folder of its own for every test

class LauncherTest : public ScratchTest {};

void expect_null_device(std::wstring_view description, const char* stream)
{
    EXPECT_TRUE(names_null_device(description)) << stream << " is " << printable(description);
}

// ---------------------------------------------------------------------------------------
// The runtime absent

TEST_F(LauncherTest, WithoutTheRuntimeExitsZeroAndStartsNothing)
{
    struct Case {
        const char* what;
        ApplicationLayout layout;
    };
    const Case cases[] = {
        {"no jre folder", {.runtime_folder = false}},
        {"jre without bin", {.program_folder = false}},
        {"bin without javaw.exe", {.program = RuntimeProgram::OtherName}},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppFolder app(under_root(L"app" + std::to_wstring(++index)), c.layout);
        Pipe out = make_pipe();
        Launch launch;
        launch.stdout_handle = out.write.get();
        const Ended ended = run_to_end(app.launcher(), launch);
        ASSERT_TRUE(ended.started());
        out.write.reset();
        EXPECT_EQ(ended.exit_code, 0u);
        // No child can hold the pipe: it ends with the launcher.
        EXPECT_EQ(read_to_end(out.read.get()), "");
        EXPECT_EQ(ended.report, "");
        EXPECT_FALSE(exists(app.record_path()));
    }
}

// ---------------------------------------------------------------------------------------
// What the runtime receives

struct ReceivedCase {
    const char* what;
    std::wstring folder;         // "@" stands for the test's scratch folder
    ApplicationLayout layout;
    std::wstring arguments;      // given to the launcher
    std::wstring command_line;   // expected, "@" as above
    std::wstring java_home;      // expected
};

// The case's expected command line with its marks filled in: "@" the scratch folder,
// "<options>" what the release puts before the class path for this folder (each option
// followed by a space), "<main>" the release's main class.
std::wstring expected_line(std::wstring line, const std::wstring& root, const std::wstring& folder)
{
    line = replace_all(std::move(line), L"@", root);
    line = replace_all(std::move(line), L"<options>",
                       expected::runtime_options_text({folder, plain_environment()}));
    return replace_all(std::move(line), L"<main>", expected::main_class);
}

// Runs the launcher of `app` with a NULL standard input and pipes for its standard output
// and error, and checks what the runtime received against the case, its folder in the form
// the runtime gets it.
void check_received(const AppFolder& app, const std::wstring& current_dir, const std::wstring& arguments,
                    const std::wstring& long_command_line, const std::wstring& long_java_home)
{
    const std::wstring command_line = expected::in_runtime_folder(long_command_line, app.dir());
    const std::wstring java_home =
        expected::in_runtime_folder(std::vector<std::wstring>{long_java_home}, app.dir()).front();
    const NamedEvent started;
    app.control("signal=" + narrow(started.name()) + "\n");
    Pipe out = make_pipe();
    Launch launch;
    launch.arguments = arguments;
    launch.stdout_handle = out.write.get();
    launch.current_dir = current_dir;
    const Ended ended = run_to_end(app.launcher(), launch);
    ASSERT_TRUE(ended.started());
    out.write.reset();
    // A report on standard error says why, should the launcher fail.
    ASSERT_EQ(ended.exit_code, 0u) << how_it_ended(ended);
    EXPECT_EQ(WaitForSingleObject(started.get(), 0), WAIT_OBJECT_0) << "the runtime never ran";
    // The runtime may hold the launcher's pipes too (it inherits every inheritable handle),
    // so only what is there now is read: the launcher itself wrote nothing.
    EXPECT_EQ(read_available(out.read.get()), "");
    EXPECT_EQ(ended.report, "");

    const std::optional<RuntimeRecord> record = app.record();
    ASSERT_TRUE(record) << "no record in " << printable(app.record_path());
    EXPECT_EQ(printable(record->command_line), printable(command_line));
    EXPECT_EQ(printable(record->module_path), printable(expected::module_path(app.program(), app.dir())));
    const std::vector<std::wstring> homes = record->values_of(L"JAVA_HOME");
    ASSERT_EQ(homes.size(), 1u);
    EXPECT_EQ(printable(homes[0]), printable(java_home));
    const expected::Surroundings around{app.dir(), launch.environment};
    EXPECT_EQ(printable(record->current_dir), printable(expected::working_folder(around, current_dir)));

    // Split back by the rules a Windows program uses: the program and the release's arguments.
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(record->command_line.c_str(), &argc);
    ASSERT_NE(argv, nullptr);
    const std::vector<std::wstring> args(argv, argv + argc);
    LocalFree(argv);
    std::vector<std::wstring> expected_args =
        expected::runtime_arguments(around, join(join(app.dir(), L"lib"), L"*"));
    expected_args.insert(expected_args.begin(), app.program());
    EXPECT_EQ(args, expected::in_runtime_folder(expected_args, app.dir()));

    EXPECT_EQ(record->stdin_handle, handle_none);
    expect_null_device(record->stdout_handle, "standard output");
    expect_null_device(record->stderr_handle, "standard error");
}

TEST_F(LauncherTest, RuntimeReceivesItsCommandLineAndJavaHome)
{
    const ReceivedCase cases[] = {
        {"plain folder", L"@\\Tool", {}, L"",
         L"\"@\\Tool\\jre\\bin\\javaw.exe\" <options>-cp @\\Tool\\lib\\* <main>", L"@\\Tool\\jre"},
        {"folder with spaces", L"@\\Program Files\\Demo Folder", {}, L"",
         L"\"@\\Program Files\\Demo Folder\\jre\\bin\\javaw.exe\" <options>-cp \"@\\Program Files\\Demo Folder\\lib\\*\" <main>",
         L"@\\Program Files\\Demo Folder\\jre"},
        {"Polish letters", L"@\\Łódź", {}, L"",
         L"\"@\\Łódź\\jre\\bin\\javaw.exe\" <options>-cp @\\Łódź\\lib\\* <main>", L"@\\Łódź\\jre"},
        {"Polish letters and spaces", L"@\\Zażółć gęślą jaźń", {}, L"",
         L"\"@\\Zażółć gęślą jaźń\\jre\\bin\\javaw.exe\" <options>-cp \"@\\Zażółć gęślą jaźń\\lib\\*\" <main>",
         L"@\\Zażółć gęślą jaźń\\jre"},
        {"another file name, no lib folder", L"@\\Other",
         {.launcher_name = L"start.exe", .library_folder = false}, L"",
         L"\"@\\Other\\jre\\bin\\javaw.exe\" <options>-cp @\\Other\\lib\\* <main>", L"@\\Other\\jre"},
        {"launcher arguments are ignored", L"@\\Args", {}, L"--verbose \"x y\" -cp C:\\elsewhere\\* Main",
         L"\"@\\Args\\jre\\bin\\javaw.exe\" <options>-cp @\\Args\\lib\\* <main>", L"@\\Args\\jre"},
    };
    // The launcher is started from a folder other than its own: the runtime starts there too,
    // unless the release names a working folder.
    const std::wstring current_dir = under_root(L"elsewhere");
    make_folder(current_dir);
    for (const ReceivedCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A release that passes its arguments on: forwarding_test.cpp checks what they become.
        if (expected::forwards() && !c.arguments.empty()) continue;
        const AppFolder app(replace_all(c.folder, L"@", root_), c.layout);
        check_received(app, current_dir, c.arguments, expected_line(c.command_line, root_, app.dir()),
                       replace_all(c.java_home, L"@", root_));
    }
}

// The drive letter that the test run maps to an empty folder (see CMakeLists.txt).
std::optional<wchar_t> mapped_drive()
{
    char letter[4] = {};
    if (GetEnvironmentVariableA("TOVARN_E2E_DRIVE", letter, sizeof letter) != 1) return std::nullopt;
    return static_cast<wchar_t>(letter[0]);
}

TEST_F(LauncherTest, AtADriveRootNoSeparatorIsDoubled)
{
    const std::optional<wchar_t> drive = mapped_drive();
    if (!drive) GTEST_SKIP() << "TOVARN_E2E_DRIVE names no drive mapped for the test";
    const std::wstring d(1, *drive);
    const std::wstring root = d + L":\\";
    ASSERT_TRUE(exists(root)) << "drive " << narrow(d) << ": is not mapped";
    remove_tree(root, true);
    {
        const AppFolder app(root, {});
        check_received(app, root_, L"",
                       expected_line(L"\"" + d + L":\\jre\\bin\\javaw.exe\" <options>-cp " + d + L":\\lib\\* <main>",
                                     root_, root),
                       d + L":\\jre");
    }
    remove_tree(root, true);
}

TEST_F(LauncherTest, RuntimeReceivesTheSortedEnvironmentWithJavaHome)
{
    const AppFolder app(under_root(L"app"), {});
    const NamedEvent started;
    app.control("signal=" + narrow(started.name()) + "\n");
    Launch launch;
    launch.environment = {
        L"zeta=last",
        L"Path=C:\\windows\\system32",
        L"Mixed=first",
        L"=C:=C:\\Work",
        L"java_home=C:\\jdk",
        L"A=",
        L"MIXED=second",
        L"NOEQUALS",
        L"=x",
        L"=",
        L"==x",
        L"JAVAX=1",
        L"b=B=C",
    };
    const Ended ended = run_to_end(app.launcher(), launch);
    ASSERT_TRUE(ended.started());
    ASSERT_EQ(ended.exit_code, 0u) << how_it_ended(ended);
    const std::optional<RuntimeRecord> record = app.record();
    ASSERT_TRUE(record);

    const std::vector<std::wstring> expected = {
        L"==x",
        L"=C:=C:\\Work",
        L"A=",
        L"b=B=C",
        L"JAVAX=1",  // "X" sorts before "_"
        L"java_home=" + app.runtime_home(),
        L"Mixed=second",
        L"Path=C:\\windows\\system32",
        L"zeta=last",
    };
    const std::vector<std::wstring> received = without_wine_additions(record->environment_entries());
    EXPECT_EQ(printable(environment_block(received)), printable(environment_block(expected)));
    ASSERT_GE(record->environment.size(), 2u);
    EXPECT_EQ(record->environment.substr(record->environment.size() - 2), std::wstring(2, L'\0'));
}

// ---------------------------------------------------------------------------------------
// Standard handles

TEST_F(LauncherTest, RuntimeInheritsStandardInputAndWritesToTheNullDevice)
{
    const std::wstring input_file = under_root(L"input.txt");
    write_file(input_file, "line from a file\r\nsecond line\r\n");

    enum class Input { File, Pipe, None, Invalid };
    struct Case {
        const char* what;
        Input input;
        std::string line;  // what the runtime reads from standard input
    };
    const Case cases[] = {
        {"a redirected file", Input::File, "line from a file\r\n"},
        {"a pipe", Input::Pipe, "line from a pipe\n"},
        {"no standard input", Input::None, ""},
        // INVALID_HANDLE_VALUE counts as no handle, not as a failure.
        {"an invalid standard input handle", Input::Invalid, ""},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AppFolder app(under_root(L"app" + std::to_wstring(++index)), {});
        const bool readable = c.input == Input::File || c.input == Input::Pipe;
        app.control(readable ? "stdin=line\n" : "");
        Handle file;
        Pipe input;
        Launch launch;
        if (c.input == Input::File) {
            file = Handle(CreateFileW(input_file.c_str(), GENERIC_READ, FILE_SHARE_READ, &inheritable,
                                      OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(file);
            launch.stdin_handle = file.get();
        } else if (c.input == Input::Pipe) {
            input = make_pipe();
            DWORD written = 0;
            ASSERT_TRUE(WriteFile(input.write.get(), c.line.data(), static_cast<DWORD>(c.line.size()), &written,
                                  nullptr));
            SetHandleInformation(input.write.get(), HANDLE_FLAG_INHERIT, 0);
            SetHandleInformation(input.read.get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
            launch.stdin_handle = input.read.get();
            // The line is in the pipe: the runtime needs no writer, and a refused launch
            // leaves it there for the next.
            input.write.reset();
        } else if (c.input == Input::Invalid) {
            launch.stdin_handle = INVALID_HANDLE_VALUE;
        }
        // Standard output and error of the launcher are real pipes: the runtime still gets
        // the null device for both.
        Pipe out = make_pipe();
        launch.stdout_handle = out.write.get();
        const Ended ended = run_to_end(app.launcher(), launch);
        ASSERT_TRUE(ended.started());
        ASSERT_EQ(ended.exit_code, 0u) << how_it_ended(ended);

        const std::optional<RuntimeRecord> record = app.record();
        ASSERT_TRUE(record);
        if (readable) {
            const std::wstring_view kind = c.input == Input::File ? L"disk:" : L"pipe:";
            EXPECT_TRUE(record->stdin_handle.starts_with(kind)) << printable(record->stdin_handle);
            EXPECT_EQ(record->stdin_line, c.line);
        } else {
            EXPECT_EQ(record->stdin_handle, handle_none);
        }
        expect_null_device(record->stdout_handle, "standard output");
        expect_null_device(record->stderr_handle, "standard error");
    }
}

// ---------------------------------------------------------------------------------------
// Waiting and the exit status

TEST_F(LauncherTest, ExitsZeroOnlyAfterTheRuntimeHasEnded)
{
    struct Case {
        const char* what;
        std::optional<UINT> exit_code;  // nothing: the test ends the runtime from outside
    };
    const Case cases[] = {
        {"runtime exits 0", 0u},
        {"runtime exits 1", 1u},
        {"runtime exits 42", 42u},
        {"runtime exits 0xC0000005", 0xC0000005u},
        {"runtime exits 0xFFFFFFFF", 0xFFFFFFFFu},
        {"runtime ended from outside", std::nullopt},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AppFolder app(under_root(L"app" + std::to_wstring(++index)), {});
        const NamedEvent started, release;
        app.control("signal=" + narrow(started.name()) + "\nwait=" + narrow(release.name()) +
                    "\nexit=" + std::to_string(c.exit_code.value_or(0)) + "\n");
        const Started launcher = start_until_running(app.launcher(), {}, started.get());
        ASSERT_TRUE(launcher.runtime_up) << how_it_ended(launcher);
        const std::optional<RuntimeRecord> record = app.record();
        ASSERT_TRUE(record);
        const Handle runtime(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION,
                                         FALSE, record->process_id));
        ASSERT_TRUE(runtime);

        // The runtime is blocked on the release event: the launcher must still be waiting.
        EXPECT_FALSE(has_ended(launcher.running.process.get()));
        if (c.exit_code) SetEvent(release.get());
        else TerminateProcess(runtime.get(), 0xDEAD);

        const Ended ended = finish(launcher);
        EXPECT_EQ(ended.exit_code, 0u);
        EXPECT_EQ(ended.report, "");
        EXPECT_TRUE(has_ended(runtime.get())) << "the launcher ended before the runtime";
        EXPECT_EQ(wait_for_exit(runtime.get()), c.exit_code.value_or(0xDEAD));
    }
}

TEST_F(LauncherTest, RuntimeOutlivesALauncherEndedWhileItWaits)
{
    const AppFolder app(under_root(L"app"), {});
    const NamedEvent started, release;
    app.control("signal=" + narrow(started.name()) + "\nwait=" + narrow(release.name()) + "\nexit=5\n");
    const Started launcher = start_until_running(app.launcher(), {}, started.get());
    ASSERT_TRUE(launcher.runtime_up) << how_it_ended(launcher);
    const std::optional<RuntimeRecord> record = app.record();
    ASSERT_TRUE(record);
    const Handle runtime(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                     record->process_id));
    ASSERT_TRUE(runtime);

    ASSERT_TRUE(TerminateProcess(launcher.running.process.get(), 3));
    EXPECT_EQ(wait_for_exit(launcher.running.process.get()), 3u);
    EXPECT_FALSE(has_ended(runtime.get()));
    // Released only now, the runtime reaches its own end: it was not ended with the launcher.
    SetEvent(release.get());
    const std::optional<DWORD> code = wait_for_exit(runtime.get());
    if (!code) TerminateProcess(runtime.get(), 1);
    EXPECT_EQ(code, 5u);
}

// ---------------------------------------------------------------------------------------
// A javaw.exe that cannot be started: the fatal failure report

struct Failed {
    Ended ended;
    std::string out;  // what the launcher wrote to its standard output
};

// Runs a launcher whose runtime cannot be started, so that no child holds its standard
// output; standard error on the harness's pipe or NULL.
Failed run_failing(const AppFolder& app, bool stderr_pipe, std::vector<std::wstring> environment)
{
    Pipe out = make_pipe();
    Launch launch;
    launch.environment = std::move(environment);
    launch.stdout_handle = out.write.get();
    // Without standard error the launcher leaves nothing by which to tell a refusal of the
    // host from a fault, and none is needed: this runtime cannot be started at all, and a
    // refused creation would end the same way (101, nothing on standard output).
    launch.no_stderr = !stderr_pipe;
    Failed failed{run_to_end(app.launcher(), launch), {}};
    out.write.reset();
    if (failed.ended.started()) failed.out = read_to_end(out.read.get());
    return failed;
}

TEST_F(LauncherTest, UnstartableRuntimeIsReportedAndEndsWithStatus101)
{
    struct Case {
        const char* what;
        RuntimeProgram program;
        DWORD expected_code;  // 0: whatever this system gives for it
    };
    const Case cases[] = {
        {"javaw.exe is a text file", RuntimeProgram::TextFile, 193},
        {"javaw.exe is a folder", RuntimeProgram::Folder, 0},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AppFolder app(under_root(L"app" + std::to_wstring(++index)), {.program = c.program});
        const std::optional<DWORD> error = creation_error(app.program());
        ASSERT_TRUE(error.has_value());
        const DWORD code = *error;
        if (c.expected_code != 0) {
            ASSERT_EQ(code, c.expected_code);
        }

        // Standard error on a pipe: the report, UTF-8 with line feeds, nothing else.
        const Failed reported = run_failing(app, true, plain_environment());
        EXPECT_EQ(reported.ended.exit_code, 101u);
        EXPECT_EQ(reported.ended.report,
                  spawn_failure_header(reported.ended.thread_id, code) + std::string(backtrace_note));
        EXPECT_EQ(reported.out, "");

        // No standard error, as when a user starts it: the exit status is the only trace.
        const Failed silent = run_failing(app, false, plain_environment());
        EXPECT_EQ(silent.ended.exit_code, 101u);
        EXPECT_EQ(silent.out, "");
    }
}

std::size_t count_lines(std::string_view text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST_F(LauncherTest, BacktraceVariableChoosesTheReportTail)
{
    enum class Tail { Note, Short, Full };
    struct Case {
        const char* what;
        std::optional<std::wstring> value;  // nothing: unset
        Tail tail;
    };
    const Case cases[] = {
        {"unset", std::nullopt, Tail::Note}, {"0", L"0", Tail::Note},       {"1", L"1", Tail::Short},
        {"empty", L"", Tail::Short},         {"FULL", L"FULL", Tail::Short}, {"full", L"full", Tail::Full},
    };
    const AppFolder app(under_root(L"app"), {.program = RuntimeProgram::TextFile});
    const std::optional<DWORD> error = creation_error(app.program());
    ASSERT_TRUE(error.has_value());
    const DWORD code = *error;
    const std::wstring variable(backtrace_variable.begin(), backtrace_variable.end());
    const std::string_view stack_header = "stack backtrace:\n";
    std::optional<std::size_t> short_lines, full_lines;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::wstring> environment = plain_environment();
        if (c.value) environment.push_back(variable + L"=" + *c.value);
        const Ended ended = run_failing(app, true, environment).ended;
        EXPECT_EQ(ended.exit_code, 101u);
        ASSERT_TRUE(ended.report.has_value());
        const std::string& report = *ended.report;
        const std::string header = spawn_failure_header(ended.thread_id, code);
        ASSERT_EQ(report.substr(0, header.size()), header);
        const std::string_view tail = std::string_view(report).substr(header.size());
        switch (c.tail) {
        case Tail::Note: EXPECT_EQ(tail, backtrace_note); break;
        case Tail::Short:
            EXPECT_TRUE(tail.starts_with(stack_header)) << tail;
            EXPECT_TRUE(tail.ends_with(short_backtrace_note)) << tail;
            short_lines = count_lines(tail);
            break;
        case Tail::Full:
            EXPECT_TRUE(tail.starts_with(stack_header)) << tail;
            EXPECT_FALSE(tail.ends_with(short_backtrace_note)) << tail;
            EXPECT_EQ(tail.find(backtrace_note), std::string_view::npos) << tail;
            full_lines = count_lines(tail);
            break;
        }
    }
    // The full form shows the frames that the short one leaves out.
    ASSERT_TRUE(short_lines && full_lines);
    EXPECT_GT(*full_lines, *short_lines);
}

}  // namespace
}  // namespace tovarn::e2e::harness
