#pragma once

// What the hostile-folder and many-launches tests need to lay out application folders,
// start the real launcher inside a job object and read back what its runtime saw.

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#define UNICODE
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "record.hpp"

namespace tovarn::e2e::harness {

inline const std::wstring main_class = L"qv.molvex.qv.zavodesktop.Launcher";

// Generous bounds: a test that exceeds one fails instead of hanging. Every wait ends as
// soon as its process or event does.
inline constexpr DWORD process_bound_ms = 60000;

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

inline std::wstring join(std::wstring_view base, std::wstring_view name)
{
    std::wstring out(base);
    if (!out.empty() && out.back() != L'\\') out += L'\\';
    out += name;
    return out;
}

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

inline void write_file(const std::wstring& path, std::string_view bytes)
{
    Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file) << narrow(path) << ": error " << GetLastError();
    DWORD written = 0;
    if (!bytes.empty()) {
        ASSERT_TRUE(WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    }
    ASSERT_EQ(written, bytes.size());
}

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

// Creates the folder and any missing folders above it.
inline void make_folder(const std::wstring& path)
{
    for (std::size_t at = path.find(L'\\', 3); at != std::wstring::npos; at = path.find(L'\\', at + 1)) {
        CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
    }
    ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS)
        << narrow(path) << ": error " << GetLastError();
}

inline void copy_file(const std::wstring& from, const std::wstring& to)
{
    ASSERT_TRUE(CopyFileW(from.c_str(), to.c_str(), FALSE))
        << narrow(from) << " -> " << narrow(to) << ": error " << GetLastError();
}

inline void remove_tree(const std::wstring& folder)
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
    RemoveDirectoryW(folder.c_str());
}

struct Pipe {
    Handle read;
    Handle write;  // inheritable, for the launcher
};

inline Pipe make_pipe()
{
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    if (!CreatePipe(&read, &write, &inheritable, 1 << 16)) return {};
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    return {Handle(read), Handle(write)};
}

// What the pipe holds right now, without waiting for its writers.
inline std::string read_available(HANDLE pipe)
{
    std::string bytes;
    DWORD available = 0;
    while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
        std::string chunk(available, '\0');
        DWORD got = 0;
        if (!ReadFile(pipe, chunk.data(), available, &got, nullptr)) break;
        bytes.append(chunk, 0, got);
    }
    return bytes;
}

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

// A job that every launcher of a test is placed in, and with it every process the
// launcher starts: the job's accounting tells how many processes ever ran and how many
// still do.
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
    std::vector<std::wstring> environment = {L"Path=C:\\windows\\system32;C:\\windows"};
    HANDLE stderr_handle = nullptr;  // must be inheritable; NULL is passed on as NULL
};

struct Running {
    Handle process;
    DWORD process_id = 0;
};

// Starts the launcher suspended, places it in the job, then lets it run. Standard input
// and output are NULL.
inline Running start(const std::wstring& launcher, const Job& job, const Launch& launch = {})
{
    std::wstring command_line = L"\"" + launcher + L"\"";
    std::wstring block = environment_block(launch.environment);
    const std::wstring& name = launch.application_name.empty() ? launcher : launch.application_name;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdError = launch.stderr_handle;
    PROCESS_INFORMATION info{};
    Running running;
    if (!CreateProcessW(name.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED, block.data(), nullptr, &startup, &info)) {
        ADD_FAILURE() << "cannot start " << narrow(name) << ": error " << GetLastError();
        return running;
    }
    running.process = Handle(info.hProcess);
    running.process_id = info.dwProcessId;
    Handle thread(info.hThread);
    if (!AssignProcessToJobObject(job.get(), info.hProcess)) {
        ADD_FAILURE() << "cannot place the launcher in the job: error " << GetLastError();
    }
    ResumeThread(thread.get());
    return running;
}

// The exit code, or nothing when the process did not end within the bound.
inline std::optional<DWORD> wait_for_exit(HANDLE process, DWORD bound_ms = process_bound_ms)
{
    if (WaitForSingleObject(process, bound_ms) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    if (!GetExitCodeProcess(process, &code)) return std::nullopt;
    return code;
}

inline std::wstring temp_folder()
{
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    return std::wstring(temp, n);
}

// A scratch folder of its own for every test, removed afterwards.
class ScratchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static unsigned counter = 0;
        root_ = join(temp_folder(), L"tovarn-e2e-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                        std::to_wstring(++counter));
        ASSERT_EQ(root_.find_first_of(L" \t"), std::wstring::npos) << narrow(root_);
        remove_tree(root_);
        make_folder(root_);
    }
    void TearDown() override { remove_tree(root_); }

    [[nodiscard]] std::wstring under_root(std::wstring_view relative) const { return join(root_, relative); }

    std::wstring root_;
};

// What the recording stand-in wrote beside itself.
struct RuntimeRecord {
    std::wstring command_line;
    std::wstring environment;
    std::wstring module_path;
};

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
    return RuntimeRecord{text(tag_command_line), text(tag_environment), text(tag_module_path)};
}

// The values of the environment entries named exactly `name`.
inline std::vector<std::wstring> values_of(std::wstring_view block, std::wstring_view name)
{
    std::vector<std::wstring> values;
    while (!block.empty() && block.front() != L'\0') {
        const std::size_t end = block.find(L'\0');
        const std::wstring_view entry = block.substr(0, end);
        if (entry.size() > name.size() && entry.substr(0, name.size()) == name && entry[name.size()] == L'=') {
            values.emplace_back(entry.substr(name.size() + 1));
        }
        block.remove_prefix(end == std::wstring_view::npos ? block.size() : end + 1);
    }
    return values;
}

}  // namespace tovarn::e2e::harness
