// A stand-in for the private runtime's javaw.exe, for the end-to-end tests and the demo;
// built a second time as a console program, the stand-in for the console launcher's java.exe.
//
// Started without arguments it appends the process id of the program that started it to
// runs.txt beside itself, one line for each start, and records what it received into
// record.bin beside itself, and into record-<n>.bin for its start n (counted from 0 by
// runs.txt): its raw command line, its whole environment block, what its
// three standard handles are, the processes on its console, its current folder, its own
// path and process id. Then it behaves as control.txt beside itself tells it, one
// "key=value" a line, every key optional, and then as the variable TOVARN_STAND_IN_CONTROL
// tells it, the same lines separated by ; (a key given in both takes the variable's value):
//
//   ctrl=N         before recording, handle every console control event by exiting with
//                  code N at once
//   stdin=line     read standard input up to and including the first line feed (or its
//                  end) before recording, and record those bytes
//   record=NAME    record into NAME beside itself instead of record.bin
//   stdin=echo     after recording, copy standard input to standard output to its end
//   write=pattern  after recording, write the pattern of record.hpp to standard output and
//                  standard error (before an echo)
//   signal=NAME    after recording, set the named event NAME (created if need be)
//   tag=TEXT       the tag of the lines that the script writes (default: none)
//   script=STEPS   then take the steps, separated by commas: wait:NAME waits until the
//                  named event is set, set:NAME sets it, write:N writes the next N lines
//                  of stand_in_output_line (record.hpp), each with a WriteFile of its own,
//                  to standard output and standard error by turns, text:TEXT writes TEXT to
//                  standard output as it is, with no line feed after it
//   wait=NAME      then wait until the named event NAME is set
//   delay=MS       then sleep MS milliseconds
//   vanish=yes     then rename its own program file, so that it cannot be started again
//   exit=N,...     then exit with code N (decimal or 0x hexadecimal; default 0) by
//                  ExitProcess: the first code on the first start (by runs.txt), the second
//                  on the second, and the last one on every start after that
//
// Started as "javaw.exe --print" it prints the record beside itself as UTF-8 text on
// its standard output, for people to read, and exits.

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#define UNICODE
#include <windows.h>
#include <shellapi.h>
#include <winternl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record.hpp"

namespace {

using namespace tovarn::e2e;

std::wstring module_path()
{
    std::wstring buffer(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    buffer.resize(n);
    return buffer;
}

std::wstring beside_self(std::wstring_view name)
{
    std::wstring path = module_path();
    path.resize(path.find_last_of(L'\\') + 1);
    path.append(name);
    return path;
}

bool read_whole_file(const std::wstring& path, std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
    CloseHandle(file);
    return true;
}

// Written under a temporary name and then renamed, so that a reader never sees half. The
// name is the process's own, for stand-ins that two launches start from one folder.
void write_whole_file(const std::wstring& path, std::string_view bytes)
{
    const std::wstring partial = path + L"." + std::to_wstring(GetCurrentProcessId()) + L".partial";
    HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) ExitProcess(90);
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    if (!ok || written != bytes.size()) ExitProcess(91);
    if (!MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) ExitProcess(92);
}

struct Control {
    bool read_line = false;
    std::wstring record = record_file_name;
    bool echo_input = false;
    bool write_pattern = false;
    bool vanish = false;
    std::optional<UINT> ctrl_exit;
    std::wstring signal;
    std::string tag;
    std::string script;
    std::wstring wait;
    DWORD delay_ms = 0;
    std::vector<UINT> exit_codes;
};

UINT number(const std::string& text) { return static_cast<UINT>(std::strtoul(text.c_str(), nullptr, 0)); }

std::wstring widen_ascii(std::string_view text) { return std::wstring(text.begin(), text.end()); }

void read_control_lines(Control& control, std::string_view text, char separator)
{
    std::string_view rest = text;
    while (!rest.empty()) {
        std::size_t end = rest.find(separator);
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, eq);
        const std::string value(line.substr(eq + 1));
        if (key == "stdin") {
            control.read_line = value == "line";
            control.echo_input = value == "echo";
        } else if (key == "write") control.write_pattern = value == "pattern";
        else if (key == "ctrl") control.ctrl_exit = number(value);
        else if (key == "vanish") control.vanish = value == "yes";
        else if (key == "signal") control.signal = widen_ascii(value);
        else if (key == "wait") control.wait = widen_ascii(value);
        else if (key == "delay") control.delay_ms = number(value);
        else if (key == "exit") {
            for (std::size_t at = 0; at <= value.size();) {
                const std::size_t comma = std::min(value.find(',', at), value.size());
                control.exit_codes.push_back(number(value.substr(at, comma - at)));
                at = comma + 1;
            }
        }
        else if (key == "record") control.record = widen_ascii(value);
        else if (key == "tag") control.tag = value;
        else if (key == "script") control.script = value;
    }
}

Control read_control()
{
    Control control;
    std::string text;
    if (read_whole_file(beside_self(control_file_name), text)) read_control_lines(control, text, '\n');
    wchar_t value[4096];
    const DWORD size = GetEnvironmentVariableW(control_variable, value, 4096);
    // ASCII, as every control line is.
    if (size > 0 && size < 4096) read_control_lines(control, std::string(value, value + size), ';');
    return control;
}

// The steps of script=; gives the exit code for a step that fails.
int run_script(const Control& control)
{
    std::string_view rest = control.script;
    unsigned written = 0;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string_view step = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const std::size_t colon = step.find(':');
        const std::string_view verb = step.substr(0, colon);
        const std::string argument(colon == std::string_view::npos ? std::string_view() : step.substr(colon + 1));
        if (verb == "wait" || verb == "set") {
            HANDLE event = CreateEventW(nullptr, TRUE, FALSE, widen_ascii(argument).c_str());
            if (event == nullptr) return 95;
            if (verb == "wait") WaitForSingleObject(event, INFINITE);
            else SetEvent(event);
            CloseHandle(event);
        } else if (verb == "write") {
            const unsigned count = static_cast<unsigned>(std::strtoul(argument.c_str(), nullptr, 10));
            for (unsigned i = 0; i < count; ++i, ++written) {
                const std::string line = stand_in_output_line(control.tag, written);
                HANDLE stream = GetStdHandle(written % 2 == 0 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
                DWORD done = 0;
                if (!WriteFile(stream, line.data(), static_cast<DWORD>(line.size()), &done, nullptr) ||
                    done != line.size()) {
                    return 96;
                }
            }
        } else if (verb == "text") {
            DWORD done = 0;
            if (!WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), argument.data(), static_cast<DWORD>(argument.size()), &done,
                           nullptr) ||
                done != argument.size()) {
                return 96;
            }
        } else {
            return 97;
        }
    }
    return 0;
}

std::wstring object_name(HANDLE handle)
{
    alignas(8) unsigned char buffer[4096] = {};
    ULONG needed = 0;
    const NTSTATUS status = NtQueryObject(handle, static_cast<OBJECT_INFORMATION_CLASS>(1),
                                          buffer, sizeof buffer - 2, &needed);
    if (status < 0) return L"?";
    const auto* name = reinterpret_cast<const UNICODE_STRING*>(buffer);
    if (name->Length != 0) return std::wstring(name->Buffer, name->Length / 2);
    // Wine gives no object name for a file that a Unix shell opened; the path it has.
    std::wstring path(32768, L'\0');
    path.resize(GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0));
    return path;
}

std::wstring describe_handle(HANDLE handle)
{
    if (handle == nullptr) return handle_none;
    if (handle == INVALID_HANDLE_VALUE) return handle_invalid;
    // A console's input and screen buffers are character devices too; a console mode tells them.
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) return std::wstring(L"console:") + object_name(handle);
    SetLastError(0);
    const DWORD type = GetFileType(handle);
    const wchar_t* kind = L"unknown";
    switch (type) {
    case FILE_TYPE_DISK: kind = L"disk"; break;
    case FILE_TYPE_CHAR: kind = L"char"; break;
    case FILE_TYPE_PIPE: kind = L"pipe"; break;
    case FILE_TYPE_REMOTE: kind = L"remote"; break;
    default: break;
    }
    return std::wstring(kind) + L":" + object_name(handle);
}

std::string read_stdin_line()
{
    std::string line;
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    char c = 0;
    DWORD got = 0;
    while (ReadFile(input, &c, 1, &got, nullptr) && got == 1) {
        line.push_back(c);
        if (c == '\n') break;
    }
    return line;
}

// The process id of the program that started this one.
DWORD parent_process_id()
{
    PROCESS_BASIC_INFORMATION info{};
    if (NtQueryInformationProcess(GetCurrentProcess(), ProcessBasicInformation, &info, sizeof info, nullptr) < 0) {
        return 0;
    }
    return static_cast<DWORD>(info.InheritedFromUniqueProcessId);
}

// Appends this start to runs.txt; gives how many starts were there before it. Starts of
// one launcher follow each other, so two never append at once.
std::size_t count_start()
{
    const std::wstring path = beside_self(runs_file_name);
    std::string before;
    read_whole_file(path, before);
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) ExitProcess(95);
    const std::string line = std::to_string(parent_process_id()) + "\n";
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
    return static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
}

UINT ctrl_exit_code = 0;

BOOL WINAPI on_console_event(DWORD)
{
    ExitProcess(ctrl_exit_code);
}

void write_all(DWORD stream, std::string_view bytes)
{
    HANDLE handle = GetStdHandle(stream);
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) || written == 0) {
            ExitProcess(96);
        }
        bytes.remove_prefix(written);
    }
}

void echo_input()
{
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(input, chunk, sizeof chunk, &got, nullptr) && got > 0) {
        write_all(STD_OUTPUT_HANDLE, std::string_view(chunk, got));
    }
}

std::string console_processes()
{
    DWORD ids[64] = {};
    const DWORD count = GetConsoleProcessList(ids, 64);
    return std::string(reinterpret_cast<const char*>(ids), std::min<DWORD>(count, 64) * sizeof(DWORD));
}

std::wstring_view environment_block(const wchar_t* block)
{
    // The block ends with an empty entry: two NUL units in a row (a lone NUL when empty).
    const wchar_t* end = block;
    while (*end != L'\0') end += std::wstring_view(end).size() + 1;
    return std::wstring_view(block, static_cast<std::size_t>(end - block) + 1);
}

// Held while a start is counted, and while its records are written. Stand-ins started at the
// same moment from one folder would otherwise read the same count from runs.log (Wine's
// appends from several processes are not atomic either) and replace the same record file at
// once, where one of the renames fails and that stand-in ends before it has signalled
// anything. One mutex per folder, named by a hash of its path: a path may be longer than a
// name can be.
class StartLock {
public:
    StartLock()
    {
        std::uint64_t hash = 0xcbf29ce484222325ULL;
        for (const wchar_t unit : beside_self(L"")) hash = (hash ^ static_cast<std::uint16_t>(unit)) * 0x100000001b3ULL;
        wchar_t name[64];
        wsprintfW(name, L"tovarn-stand-in-%08lx%08lx", static_cast<unsigned long>(hash >> 32),
                  static_cast<unsigned long>(hash & 0xffffffffu));
        mutex_ = CreateMutexW(nullptr, FALSE, name);
        if (mutex_ == nullptr) ExitProcess(89);
        const DWORD waited = WaitForSingleObject(mutex_, 60000);
        if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) ExitProcess(89);
    }
    ~StartLock()
    {
        ReleaseMutex(mutex_);
        CloseHandle(mutex_);
    }
    StartLock(const StartLock&) = delete;
    StartLock& operator=(const StartLock&) = delete;

private:
    HANDLE mutex_ = nullptr;
};

int record_and_behave()
{
    std::size_t start = 0;
    {
        const StartLock lock;
        start = count_start();
    }
    const Control control = read_control();
    if (control.ctrl_exit) {
        ctrl_exit_code = *control.ctrl_exit;
        if (!SetConsoleCtrlHandler(on_console_event, TRUE)) return 97;
    }

    std::string record;
    append_field(record, tag_command_line, std::wstring_view(GetCommandLineW()));
    wchar_t* env = GetEnvironmentStringsW();
    append_field(record, tag_environment, environment_block(env));
    FreeEnvironmentStringsW(env);
    std::wstring cwd(32768, L'\0');
    cwd.resize(GetCurrentDirectoryW(static_cast<DWORD>(cwd.size()), cwd.data()));
    append_field(record, tag_current_dir, std::wstring_view(cwd));
    append_field(record, tag_module_path, std::wstring_view(module_path()));
    const DWORD pid = GetCurrentProcessId();
    append_field(record, tag_process_id, std::string_view(reinterpret_cast<const char*>(&pid), 4));
    append_field(record, tag_stdin, std::wstring_view(describe_handle(GetStdHandle(STD_INPUT_HANDLE))));
    append_field(record, tag_stdout, std::wstring_view(describe_handle(GetStdHandle(STD_OUTPUT_HANDLE))));
    append_field(record, tag_stderr, std::wstring_view(describe_handle(GetStdHandle(STD_ERROR_HANDLE))));
    append_field(record, tag_console, std::string_view(console_processes()));
    if (control.read_line) append_field(record, tag_stdin_line, std::string_view(read_stdin_line()));
    {
        const StartLock lock;
        write_whole_file(beside_self(control.record), record);
        write_whole_file(beside_self(L"record-" + std::to_wstring(start) + L".bin"), record);
    }

    if (control.write_pattern) {
        for (int part = 0; part < 2; ++part) {
            write_all(STD_OUTPUT_HANDLE, pattern_part(false, part));
            write_all(STD_ERROR_HANDLE, pattern_part(true, part));
        }
    }
    if (control.echo_input) echo_input();

    if (!control.signal.empty()) {
        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, control.signal.c_str());
        if (event == nullptr) return 93;
        SetEvent(event);
        CloseHandle(event);
    }
    if (const int failed = run_script(control); failed != 0) return failed;
    if (!control.wait.empty()) {
        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, control.wait.c_str());
        if (event == nullptr) return 94;
        WaitForSingleObject(event, INFINITE);
        CloseHandle(event);
    }
    if (control.delay_ms != 0) Sleep(control.delay_ms);
    if (control.vanish) {
        const std::wstring self = module_path();
        if (!MoveFileExW(self.c_str(), (self + L".gone").c_str(), MOVEFILE_REPLACE_EXISTING)) return 98;
    }
    if (control.exit_codes.empty()) ExitProcess(0);
    ExitProcess(control.exit_codes[std::min(start, control.exit_codes.size() - 1)]);
}

// --print: the record as text.

std::string utf8(std::wstring_view text)
{
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

std::string plain_handle(std::wstring_view description)
{
    if (description == handle_none) return "none (no handle)";
    if (description == handle_invalid) return "an invalid handle";
    if (names_null_device(description)) return "the null device (output is discarded)";
    const std::size_t colon = description.find(L':');
    const std::wstring_view kind = description.substr(0, colon);
    std::string name = utf8(description.substr(colon + 1));
    if (name.empty()) name = "name unknown";
    if (kind == L"disk") return "a file, " + name;
    if (kind == L"pipe") return "a pipe, " + name;
    if (kind == L"char") return "a character device, " + name;
    if (kind == L"console") return "a console";
    return utf8(description);
}

int print_record()
{
    std::string bytes;
    std::string out;
    if (!read_whole_file(beside_self(record_file_name), bytes)) {
        out = "The runtime was not started: there is no record of a start.\n";
    } else if (auto fields = parse_record(bytes); !fields) {
        out = "The record is damaged.\n";
    } else {
        auto text = [&](const char* tag) {
            const Field* field = find_field(*fields, tag);
            return field != nullptr ? as_wide(field->payload) : std::wstring();
        };
        const std::wstring command_line = text(tag_command_line);
        out += "The runtime received:\n";
        out += "  command line:      " + utf8(command_line) + "\n";
        int argc = 0;
        if (LPWSTR* argv = CommandLineToArgvW(command_line.c_str(), &argc)) {
            for (int i = 0; i < argc; ++i) {
                out += "    argument " + std::to_string(i) + ":      " + utf8(argv[i]) + "\n";
            }
            LocalFree(argv);
        }
        std::wstring java_home = L"(not set)";
        const std::wstring env = text(tag_environment);
        for (std::size_t at = 0; at < env.size() && env[at] != L'\0';) {
            const std::size_t end = env.find(L'\0', at);
            const std::wstring_view entry = std::wstring_view(env).substr(at, end - at);
            if (entry.size() > 10 && CompareStringOrdinal(entry.data(), 10, L"JAVA_HOME=", 10, TRUE) == CSTR_EQUAL) {
                java_home = std::wstring(entry.substr(10));
            }
            at = end + 1;
        }
        out += "  JAVA_HOME:         " + utf8(java_home) + "\n";
        out += "  standard input:    " + plain_handle(text(tag_stdin)) + "\n";
        if (const Field* line = find_field(*fields, tag_stdin_line)) {
            std::string read = line->payload;
            while (!read.empty() && (read.back() == '\n' || read.back() == '\r')) read.pop_back();
            out += "    it read from it: " + read + "\n";
        }
        out += "  standard output:   " + plain_handle(text(tag_stdout)) + "\n";
        out += "  standard error:    " + plain_handle(text(tag_stderr)) + "\n";
        out += "  current folder:    " + utf8(text(tag_current_dir)) + "\n";
    }
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), out.data(), static_cast<DWORD>(out.size()), &written,
              nullptr);
    return 0;
}

}  // namespace

int main()
{
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const bool print = argv != nullptr && argc == 2 && std::wstring_view(argv[1]) == L"--print";
    if (argv != nullptr) LocalFree(argv);
    return print ? print_record() : record_and_behave();
}
