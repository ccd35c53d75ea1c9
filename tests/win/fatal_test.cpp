// The fatal failure report as a reader of standard error sees it: the report probe (built
// from tests/report) runs as a child with its standard error on a pipe.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/win32.hpp"
#include "report/system_message.hpp"

namespace tovarn {
namespace {

constexpr DWORD fail_fast_status = 0xC0000409;  // STATUS_STACK_BUFFER_OVERRUN

constexpr std::string_view note =
    "note: set TOVARN_BACKTRACE=1 in the environment to see a backtrace of this failure\n";
constexpr std::string_view short_note =
    "note: only the frames of the run are shown; set TOVARN_BACKTRACE=full to see every "
    "frame\n";

std::wstring folder_of(const std::wstring& path) { return path.substr(0, path.rfind(L'\\')); }

std::wstring test_folder()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return folder_of(std::wstring(path, length));
}

std::wstring probe_path() { return test_folder() + L"\\report\\report_probe.exe"; }

// Sets an environment variable for the children started while it lives.
class ScopedVariable {
public:
    ScopedVariable(const wchar_t* name, std::optional<std::wstring> value) : name_(name)
    {
        wchar_t saved[1024];
        SetLastError(0);
        const DWORD length = GetEnvironmentVariableW(name, saved, 1024);
        if (length > 0 || GetLastError() == 0) saved_ = std::wstring(saved, length);
        SetEnvironmentVariableW(name, value ? value->c_str() : nullptr);
    }
    ~ScopedVariable() { SetEnvironmentVariableW(name_, saved_ ? saved_->c_str() : nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const wchar_t* name_;
    std::optional<std::wstring> saved_;
};

struct ChildOutcome {
    DWORD exit_code = 0;
    DWORD thread_id = 0;
    std::string error;   // what arrived on its standard error
    std::string output;  // and on its standard output
};

std::string read_all(HANDLE pipe)
{
    std::string bytes;
    char buffer[4096];
    DWORD count = 0;
    while (ReadFile(pipe, buffer, sizeof(buffer), &count, nullptr) && count > 0) {
        bytes.append(buffer, count);
    }
    return bytes;
}

// Runs `program scenario` with TOVARN_BACKTRACE as given (nullopt: unset). Standard error
// is a pipe, or no handle at all when `no_standard_error`; standard output is a pipe.
ChildOutcome run_probe(const std::string& scenario, std::optional<std::wstring> backtrace,
                       bool no_standard_error = false, const std::wstring& program = probe_path())
{
    ScopedVariable variable(L"TOVARN_BACKTRACE", std::move(backtrace));
    SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
    HANDLE error_read = nullptr, error_write = nullptr, output_read = nullptr,
           output_write = nullptr;
    EXPECT_TRUE(CreatePipe(&error_read, &error_write, &inheritable, 0));
    EXPECT_TRUE(CreatePipe(&output_read, &output_write, &inheritable, 0));
    SetHandleInformation(error_read, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(output_read, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output_write;
    startup.hStdError = no_standard_error ? nullptr : error_write;
    std::wstring command = L"\"" + program + L"\" " + std::wstring(scenario.begin(), scenario.end());
    PROCESS_INFORMATION process{};
    const BOOL created = CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE,
                                        0, nullptr, nullptr, &startup, &process);
    EXPECT_TRUE(created) << GetLastError();
    CloseHandle(error_write);
    CloseHandle(output_write);

    ChildOutcome outcome;
    if (created) {
        outcome.error = read_all(error_read);
        outcome.output = read_all(output_read);
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &outcome.exit_code);
        outcome.thread_id = process.dwThreadId;
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    CloseHandle(error_read);
    CloseHandle(output_read);
    return outcome;
}

// A file of the project's sources, read whole. This file's own path, as the compiler was
// given it, names the tree: an absolute Unix path, which Wine shows under Z:.
std::optional<std::string> read_source(std::string_view relative)
{
    std::string path = __FILE__;
    for (int up = 0; up < 3; ++up) path.resize(path.find_last_of("/\\"));
    path += "/";
    path += relative;
    if (path.starts_with("/")) path = "Z:" + path;
    std::ranges::replace(path, '/', '\\');
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string text = read_all(file);
    CloseHandle(file);
    return text;
}

// Where the standard-error writer raises its conversion failure, read from its source: the
// one line that raises it, and the columns of the position argument on that line (the
// compiler names one of them).
struct SourceCall {
    std::uint32_t line = 0;
    std::uint32_t first_column = 0;
    std::uint32_t last_column = 0;
};

SourceCall conversion_failure_call()
{
    const std::optional<std::string> source = read_source("src/report/standard_error.cpp");
    EXPECT_TRUE(source) << "the source of the standard-error writer cannot be read";
    if (!source) return {};
    constexpr std::string_view call = "fail_fatal(conversion_failed, ";
    constexpr std::string_view argument = "here()";
    const std::size_t at = source->find(call);
    EXPECT_NE(at, std::string::npos);
    EXPECT_EQ(source->find(call, at + 1), std::string::npos) << "raised in more than one place";
    if (at == std::string::npos) return {};
    const std::size_t line_start = source->rfind('\n', at) + 1;  // npos + 1 is 0
    EXPECT_EQ(source->compare(at + call.size(), argument.size(), argument), 0);
    SourceCall where;
    where.line = static_cast<std::uint32_t>(std::count(source->begin(), source->begin() + at, '\n') + 1);
    where.first_column = static_cast<std::uint32_t>(at + call.size() - line_start + 1);
    where.last_column = static_cast<std::uint32_t>(where.first_column + argument.size() - 1);
    return where;
}

// The lines of a nested failure raised by the console conversion, with the position that
// the report names, once that position is checked against the source.
std::string nested_conversion_failure(const std::string& report)
{
    constexpr std::string_view file = "failed at src\\report\\standard_error.cpp:";
    unsigned line = 0, column = 0;
    EXPECT_TRUE(report.starts_with(file)) << report;
    EXPECT_EQ(std::sscanf(report.c_str() + std::min(file.size(), report.size()), "%u:%u:", &line,
                          &column),
              2)
        << report;
    const SourceCall call = conversion_failure_call();
    EXPECT_EQ(line, call.line);
    EXPECT_GE(column, call.first_column);
    EXPECT_LE(column, call.last_column);
    return std::string(file) + std::to_string(call.line) + ":" + std::to_string(column) +
           ":\nthe report could not be converted to UTF-16 for the console\nthe thread failed "
           "again while reporting a failure; the process ends at once\n";
}

std::string header(DWORD thread_id, std::string_view position, std::string_view text)
{
    return "\nthread 'main' (" + std::to_string(thread_id) + ") failed at " + std::string(position) +
           ":\n" + std::string(text) + "\n";
}

constexpr std::string_view no_parent_folder = "Nie można znaleźć katalogu nadrzędnego";
constexpr std::string_view probe_position = "tests\\report\\report_probe:7:3";

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The frame lines of a backtrace: "  frame N: name (0x...)", without the source lines under
// them.
std::vector<std::string> frame_lines(const std::string& report)
{
    std::vector<std::string> frames;
    for (const std::string& line : lines_of(report)) {
        if (line.starts_with("  frame ") && line.find(": ") != std::string::npos &&
            line.ends_with(")")) {
            frames.push_back(line);
        }
    }
    return frames;
}

// The names that dbghelp gives the probe's two functions. The probe is linked with link-time
// optimisation, as the launcher is, and GCC 12 then writes each function's debug entry at the
// top of its unit rather than inside its namespace, so the names come without "tovarn::".
constexpr std::string_view probe_inner_name = "probe_inner";
constexpr std::string_view probe_outer_name = "probe_outer";

// The name that a frame line shows.
std::string frame_name(const std::string& frame)
{
    const std::size_t start = frame.find(": ") + 2;
    return frame.substr(start, frame.rfind(" (0x") - start);
}

TEST(FatalReport, MissingParentFolderIsFourLines)
{
    ChildOutcome child = run_probe("missing-parent", std::nullopt);
    EXPECT_EQ(child.exit_code, 101u);
    EXPECT_EQ(child.error, header(child.thread_id, "src\\main:11:38", no_parent_folder) +
                               std::string(note));
    const std::vector<std::string> lines = lines_of(child.error);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(child.error.find('\r'), std::string::npos);
    EXPECT_TRUE(child.output.empty());
}

TEST(FatalReport, FailedOperationCarriesTheDetail)
{
    ChildOutcome child = run_probe("operation", std::nullopt);
    EXPECT_EQ(child.exit_code, 101u);
    const std::string text = "Nie udało się uruchomić procesu Java: " + error_detail(SystemError{2});
    EXPECT_EQ(child.error, header(child.thread_id, "src\\main:40:10", text) + std::string(note));
    EXPECT_NE(text.find("Os { code: 2, kind: NotFound, message: \""), std::string::npos);
}

TEST(FatalReport, LongTextArrivesWhole)
{
    ChildOutcome child = run_probe("long-text", std::nullopt);
    EXPECT_EQ(child.exit_code, 101u);
    EXPECT_EQ(child.error, header(child.thread_id, probe_position, std::string(600, 'w') + "ł") +
                               std::string(note));
}

TEST(FatalReport, NoteOnlyOncePerProcess)
{
    ChildOutcome child = run_probe("two-reports", std::nullopt);
    EXPECT_EQ(child.exit_code, 101u);
    const std::string one = header(child.thread_id, probe_position, "probe failure");
    EXPECT_EQ(child.error, one + std::string(note) + one);
}

// The report that a console with a non-UTF-8 code page receives, as UTF-16 written back.
TEST(FatalReport, ConsolePathGivesTheSameText)
{
    ChildOutcome child = run_probe("console", std::nullopt);
    EXPECT_EQ(child.exit_code, 101u);
    EXPECT_EQ(child.error, header(child.thread_id, "src\\main:11:38", no_parent_folder) +
                               std::string(note));
}

TEST(FatalReport, WithoutStandardErrorOnlyTheStatusRemains)
{
    ChildOutcome child = run_probe("missing-parent", std::nullopt, /*no_standard_error=*/true);
    EXPECT_EQ(child.exit_code, 101u);
    EXPECT_TRUE(child.error.empty());
    EXPECT_TRUE(child.output.empty());
}

TEST(FatalReport, NormalEndIsSilentWithStatusZero)
{
    ChildOutcome child = run_probe("normal", std::nullopt);
    EXPECT_EQ(child.exit_code, 0u);
    EXPECT_TRUE(child.error.empty());
}

TEST(FatalReport, TailFollowsTheBacktraceVariable)
{
    enum class Tail { Note, Short, Full };
    struct Case {
        std::optional<std::wstring> value;
        Tail tail;
    };
    const Case cases[] = {
        {std::nullopt, Tail::Note}, {L"0", Tail::Note},     {L"1", Tail::Short},
        {L"", Tail::Short},         {L"FULL", Tail::Short}, {L"full", Tail::Full},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? std::string(c.value->begin(), c.value->end()) : "unset");
        ChildOutcome child = run_probe("backtrace", c.value);
        EXPECT_EQ(child.exit_code, 101u);
        const std::string head = header(child.thread_id, probe_position, "probe failure");
        ASSERT_TRUE(child.error.starts_with(head)) << child.error;
        const std::string tail = child.error.substr(head.size());
        if (c.tail == Tail::Note) {
            EXPECT_EQ(tail, note);
            continue;
        }
        EXPECT_TRUE(tail.starts_with("stack backtrace:\n")) << tail;
        EXPECT_EQ(tail.find(note), std::string::npos);
        const std::vector<std::string> frames = frame_lines(tail);
        if (c.tail == Tail::Short) {
            // Between the failure's own calls and the start of the sequence: the probe's two
            // functions. Wine's dbghelp reads their names from the probe's DWARF.
            EXPECT_TRUE(tail.ends_with(short_note)) << tail;
            ASSERT_EQ(frames.size(), 2u) << tail;
            EXPECT_TRUE(frames[0].starts_with("  frame 0: ")) << frames[0];
            EXPECT_EQ(frame_name(frames[0]), probe_inner_name) << frames[0];
            EXPECT_EQ(frame_name(frames[1]), probe_outer_name) << frames[1];
        } else {
            EXPECT_EQ(tail.find(short_note), std::string::npos);
            // Every frame: the failure's own calls above the probe's, the entry frame and
            // the thread's start below them.
            std::size_t inner = frames.size();
            for (std::size_t i = 0; i < frames.size(); ++i) {
                if (frame_name(frames[i]) == probe_inner_name) inner = i;
            }
            ASSERT_LT(inner + 1, frames.size()) << tail;
            EXPECT_GE(inner, 2u) << tail;
            EXPECT_EQ(frame_name(frames[inner + 1]), probe_outer_name) << tail;
            EXPECT_GE(frames.size(), inner + 5) << tail;
        }
    }
}

TEST(FatalReport, SituationsThatEndAtOnce)
{
    struct Case {
        const char* scenario;
        std::optional<std::wstring> backtrace;
        std::string expected;  // empty for a nested conversion failure, checked apart
    };
    const std::string huge = "memory allocation of 4611686018427387904 bytes failed\n";
    const Case cases[] = {
        {"fail-fast", std::nullopt, ""},
        // The console conversion fails inside a report, inside the allocation-failure line
        // and inside the stack-overflow line.
        {"nested", std::nullopt, {}},
        {"nested-in-allocation", std::nullopt, {}},
        {"nested-in-stack-overflow", std::nullopt, {}},
        {"pending", std::nullopt,
         "fatal runtime error: I/O error: operation failed to complete synchronously, "
         "aborting\n"},
        {"allocation", std::nullopt, huge + std::string(note)},
        {"allocation-in-backtrace", L"1",
         huge + "memory allocation of 2305843009213693952 bytes failed\n"
                "skipping backtrace printing to avoid potential recursion\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        ChildOutcome child = run_probe(c.scenario, c.backtrace);
        EXPECT_EQ(child.exit_code, fail_fast_status);
        const bool nested = std::string_view(c.scenario).starts_with("nested");
        EXPECT_EQ(child.error, nested ? nested_conversion_failure(child.error) : c.expected);
    }
}

// An internal failure is reported by the handler that the entry frame installs: its text,
// the plain description of its cause, its own position. Without that handler, or with one
// that returns, the process ends at once and writes nothing.
TEST(FatalReport, InternalFailuresGoToTheEntryFramesHandler)
{
    struct Case {
        const char* scenario;
        DWORD exit_code;
        bool reported;
    };
    const Case cases[] = {
        {"internal", 101, true},
        {"internal-unhandled", fail_fast_status, false},
        {"internal-handler-returns", fail_fast_status, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        ChildOutcome child = run_probe(c.scenario, std::nullopt);
        EXPECT_EQ(child.exit_code, c.exit_code);
        const std::string report =
            header(child.thread_id, probe_position,
                   "probe internal failure: " + error_text(SystemError{2})) +
            std::string(note);
        EXPECT_EQ(child.error, c.reported ? report : std::string());
    }
}

// The note of an allocation failure does not depend on an earlier report's.
TEST(FatalReport, AllocationFailureWritesTheNoteAgain)
{
    ChildOutcome child = run_probe("allocation-after-report", std::nullopt);
    EXPECT_EQ(child.exit_code, fail_fast_status);
    EXPECT_EQ(child.error, header(child.thread_id, probe_position, "probe failure") +
                               std::string(note) +
                               "memory allocation of 4611686018427387904 bytes failed\n" +
                               std::string(note));
}

TEST(FatalReport, AllocationFailureWithBacktrace)
{
    ChildOutcome child = run_probe("allocation", L"1");
    EXPECT_EQ(child.exit_code, fail_fast_status);
    const std::string first = "memory allocation of 4611686018427387904 bytes failed\nstack backtrace:\n";
    EXPECT_TRUE(child.error.starts_with(first)) << child.error;
    EXPECT_TRUE(child.error.ends_with(short_note)) << child.error;
    EXPECT_FALSE(frame_lines(child.error).empty());
    EXPECT_EQ(child.error.find("fail_allocation"), std::string::npos) << child.error;
}

// A frame of a module without symbols keeps its module's file name and its offset in it
// however long the module's path: here every module lies, as the system reports it, in an
// install folder of 253 units, and the symbol services are absent.
TEST(FatalReport, FramesOfAModuleInALongFolderKeepNameAndOffset)
{
    for (const wchar_t* mode : {L"1", L"full"}) {
        SCOPED_TRACE(std::string(mode, mode + std::wcslen(mode)));
        ChildOutcome child = run_probe("long-module-path", mode);
        EXPECT_EQ(child.exit_code, 101u);
        const std::vector<std::string> frames = frame_lines(child.error);
        ASSERT_GE(frames.size(), 2u) << child.error;
        std::optional<unsigned long long> probe_base;
        std::size_t probe_frames = 0;
        for (const std::string& frame : frames) {
            // "  frame N: <file name>+0x<offset> (0x<address>)"
            const std::string name = frame_name(frame);
            const std::size_t plus = name.rfind("+0x");
            ASSERT_NE(plus, std::string::npos) << frame;
            const std::string file = name.substr(0, plus);
            EXPECT_EQ(file.find_first_of("\\/"), std::string::npos) << frame;
            EXPECT_TRUE(file.ends_with(".exe") || file.ends_with(".dll")) << frame;
            const unsigned long long offset = std::stoull(name.substr(plus + 3), nullptr, 16);
            const unsigned long long address =
                std::stoull(frame.substr(frame.rfind(" (0x") + 4), nullptr, 16);
            EXPECT_GT(offset, 0u) << frame;
            if (file != "report_probe.exe") continue;
            // Every frame of the probe lies the same distance past one image base.
            ++probe_frames;
            if (!probe_base) probe_base = address - offset;
            EXPECT_EQ(address - offset, *probe_base) << frame;
        }
        EXPECT_GE(probe_frames, 2u) << child.error;
        if (std::wstring_view(mode) == L"1") EXPECT_EQ(probe_frames, frames.size()) << child.error;
    }
}

TEST(FatalReport, StackOverflowWritesItsLine)
{
    ChildOutcome child = run_probe("stack-overflow", std::nullopt);
    EXPECT_EQ(child.error,
              "\nthread 'main' (" + std::to_string(child.thread_id) + ") has overflowed its stack\n");
    // The exception takes its ordinary course (0xC00000FD on Windows; Wine 8.0 writes its
    // own "Unhandled stack overflow" line to its diagnostics, hands the process to the
    // debugger its prefix names, winedbg --auto, and the status seen is then 0): in no
    // case the status of a report.
    EXPECT_NE(child.exit_code, 101u);
    std::printf("stack overflow: exit status 0x%08lX\n", static_cast<unsigned long>(child.exit_code));
}

// With the failure box, only an ending that unwinds shows it: not a nested failure, not memory
// that cannot be had (both fail fast), not a stack overflow. The probe's box stands in for
// user32 and says on standard output that it came.
TEST(FatalReport, TheFailureBoxComesOnlyForAReport)
{
    struct Case {
        const char* scenario;
        bool box;
        std::optional<DWORD> status;  // nothing: the stack overflow's, whatever it is here
    };
    const Case cases[] = {
        {"boxed-report", true, 101u},
        {"boxed-nested", false, fail_fast_status},
        {"boxed-allocation", false, fail_fast_status},
        {"boxed-stack-overflow", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        const ChildOutcome child = run_probe(c.scenario, std::nullopt);
        EXPECT_EQ(child.output, c.box ? "a box\n" : "") << child.error;
        if (c.status) {
            EXPECT_EQ(child.exit_code, *c.status) << child.error;
        } else {
            EXPECT_NE(child.exit_code, 101u);
        }
    }
}

// Tells Wine to prefer a library found beside one program (by its file name) over its
// own, as Windows does with any library that is not a known system one.
class PreferLibraryBeside {
public:
    PreferLibraryBeside(const std::wstring& program_name, const wchar_t* library)
        : key_(L"Software\\Wine\\AppDefaults\\" + program_name)
    {
        const std::wstring subkey = key_ + L"\\DllOverrides";
        HKEY overrides = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, subkey.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                            nullptr, &overrides, nullptr) != ERROR_SUCCESS) {
            return;
        }
        constexpr wchar_t order[] = L"native,builtin";
        RegSetValueExW(overrides, library, 0, REG_SZ, reinterpret_cast<const BYTE*>(order),
                       sizeof(order));
        RegCloseKey(overrides);
    }
    ~PreferLibraryBeside() { RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str()); }
    PreferLibraryBeside(const PreferLibraryBeside&) = delete;
    PreferLibraryBeside& operator=(const PreferLibraryBeside&) = delete;

private:
    std::wstring key_;
};

// A dbghelp.dll beside the program, one that a load by name takes (the control run shows
// it), stays unloaded while the backtrace is symbolised.
TEST(FatalReport, DbghelpBesideTheProgramIsNotLoaded)
{
    const std::wstring name = L"planted_probe_" + std::to_wstring(GetCurrentProcessId()) + L".exe";
    const std::wstring folder = test_folder() + L"\\planted-beside";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring program = folder + L"\\" + name;
    const std::wstring planted = folder + L"\\dbghelp.dll";
    ASSERT_TRUE(CopyFileW(probe_path().c_str(), program.c_str(), FALSE)) << GetLastError();
    ASSERT_TRUE(CopyFileW((test_folder() + L"\\report\\planted\\dbghelp.dll").c_str(),
                          planted.c_str(), FALSE))
        << GetLastError();
    const std::string marker = "planted dbghelp.dll loaded\n";
    {
        PreferLibraryBeside prefer(name, L"dbghelp");
        ChildOutcome control = run_probe("load-by-name", std::nullopt, false, program);
        EXPECT_EQ(control.exit_code, 0u);
        EXPECT_EQ(control.error, marker);

        ChildOutcome child = run_probe("backtrace", L"1", false, program);
        EXPECT_EQ(child.exit_code, 101u);
        EXPECT_EQ(child.error.find(marker), std::string::npos) << child.error;
        // The system's dbghelp did the work.
        const std::string named = ": " + std::string(probe_inner_name) + " (0x";
        EXPECT_NE(child.error.find(named), std::string::npos) << child.error;
    }
    DeleteFileW(program.c_str());
    DeleteFileW(planted.c_str());
    RemoveDirectoryW(folder.c_str());
}

}  // namespace
}  // namespace tovarn
