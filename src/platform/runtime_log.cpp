#include "platform/runtime_log.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/last_error.hpp"
#include "base/module_function.hpp"
#include "base/system_calls.hpp"
#include "base/win32.hpp"
#include "platform/long_path.hpp"
#include "platform/path_prefixes.hpp"
#include "platform/private_folder.hpp"
#include "platform/runtime_log_text.hpp"

namespace tovarn {
namespace {

constexpr std::u16string_view set_aside_suffix = u".1";

// The longest path a file call takes: a UNICODE_STRING holds at most 32767 units. Windows
// refuses a longer one; Wine cuts it short and opens the file of the shorter name, so it is
// refused here before any call.
constexpr std::size_t longest_path = 32767;

// What NtCreateFile says of a name that is not there, and of one that is there already.
constexpr NTSTATUS name_not_found = static_cast<NTSTATUS>(0xC0000034);  // STATUS_OBJECT_NAME_NOT_FOUND
constexpr NTSTATUS name_collision = static_cast<NTSTATUS>(0xC0000035);  // STATUS_OBJECT_NAME_COLLISION

// The functions that only the log needs, found at run time in kernel32 and ntdll, which are
// loaded in every process: the launcher's import table stays the same with a log as
// without one.
struct LogFunctions {
    decltype(&::GetFileType) file_type = nullptr;
    decltype(&::GetFinalPathNameByHandleW) final_path = nullptr;
    decltype(&::GetLongPathNameW) long_path = nullptr;
    decltype(&::NtCreateFile) create_file = nullptr;
    decltype(&::NtSetInformationFile) set_information = nullptr;
    decltype(&::NtQueryObject) query_object = nullptr;

    LogFunctions()
    {
        HMODULE kernel32 = system_calls.GetModuleHandleW(L"kernel32.dll");
        HMODULE ntdll = system_calls.GetModuleHandleW(L"ntdll.dll");
        if (kernel32 == nullptr || ntdll == nullptr) return;
        file_type = TOVARN_FIND_FUNCTION(kernel32, GetFileType);
        final_path = TOVARN_FIND_FUNCTION(kernel32, GetFinalPathNameByHandleW);
        long_path = TOVARN_FIND_FUNCTION(kernel32, GetLongPathNameW);
        create_file = TOVARN_FIND_FUNCTION(ntdll, NtCreateFile);
        set_information = TOVARN_FIND_FUNCTION(ntdll, NtSetInformationFile);
        query_object = TOVARN_FIND_FUNCTION(ntdll, NtQueryObject);
    }

    [[nodiscard]] bool complete() const
    {
        return file_type != nullptr && final_path != nullptr && long_path != nullptr && create_file != nullptr &&
               set_information != nullptr && query_object != nullptr;
    }
};

// The log's path, and what every check of a handle against it needs.
struct LogPlace {
    const LogFunctions& functions;
    // Full, with one \ between components; verbatim when it is long.
    std::u16string path;
    // Where the file's name starts, after the last \.
    std::size_t name_start;
    // How many units of the path its root takes, with its \.
    std::size_t root_length;
    // The name Windows gives the path's root (its drive or share): \\?\C:\, or for a
    // substituted or mapped drive the folder or share it stands for. Asked for only when a
    // name does not match the path as it is spelt, and then kept.
    mutable std::u16string root_final = {};
};

// A buffer for a path that a call fills: it holds the longest that any file call takes, so
// one call does.
std::u16string path_buffer() { return std::u16string(longest_path + 1, u'\0'); }

// The path that a call filling a path_buffer() gave with the count it returned; empty when
// it failed (or gave more than any path has).
std::u16string taken(std::u16string& buffer, DWORD count)
{
    if (count == 0 || count >= buffer.size()) return {};
    buffer.resize(count);
    return std::move(buffer);
}

// The name that the object manager gives the file open in `file`, when it is a drive's
// (\??\C:\...), in the form of GetFinalPathNameByHandleW's (\\?\C:\...). Wine 8's
// GetFinalPathNameByHandleW gives no name longer than MAX_PATH (ERROR_MORE_DATA, whatever the
// buffer), and makes its names of this one; Windows names a file here by its device
// (\Device\HarddiskVolume1\...), which gives none, and never needs it.
std::u16string object_name(const LogFunctions& functions, HANDLE file)
{
    // An OBJECT_NAME_INFORMATION: a UNICODE_STRING that points into the buffer after it. (A
    // buffer of units, as the name is; the heap aligns it for the structure.)
    std::u16string buffer = path_buffer();
    buffer.resize(buffer.size() + sizeof(UNICODE_STRING) / sizeof(char16_t));
    ULONG length = 0;
    if (functions.query_object(file, ObjectNameInformation, buffer.data(),
                               static_cast<ULONG>(buffer.size() * sizeof(char16_t)), &length) < 0) {
        return {};
    }
    const auto* name = reinterpret_cast<const UNICODE_STRING*>(buffer.data());
    const std::u16string_view units(reinterpret_cast<const char16_t*>(name->Buffer), name->Length / sizeof(char16_t));
    if (!units.starts_with(nt_object_prefix)) return {};
    std::u16string final(verbatim_prefix);
    final += units.substr(nt_object_prefix.size());
    return final;
}

// The name by which Windows knows the file or folder open in `file` now, wherever it was
// opened from: links, junctions and mount points on the way resolved, short names expanded;
// empty when it cannot be had.
std::u16string final_name(const LogFunctions& functions, HANDLE file)
{
    std::u16string buffer = path_buffer();
    const DWORD count = functions.final_path(file, as_wide(buffer), static_cast<DWORD>(buffer.size()),
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (count == 0 && last_system_error().code == ERROR_MORE_DATA) return object_name(functions, file);
    return taken(buffer, count);
}

bool same_name(const std::optional<std::u16string>& expected, const std::u16string& actual)
{
    return expected && expected->size() == actual.size() &&
           system_calls.CompareStringOrdinal(as_wide(*expected), static_cast<int>(expected->size()),
                                             as_wide(actual), static_cast<int>(actual.size()), TRUE) == CSTR_EQUAL;
}

// The name that Windows gives the root of the log's path, found once.
const std::u16string& root_final(const LogPlace& place)
{
    if (place.root_final.empty()) {
        const std::u16string root = place.path.substr(0, place.root_length);
        const UniqueFileHandle handle(system_calls.CreateFileW(as_wide(root), FILE_READ_ATTRIBUTES, share_all, nullptr,
                                                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (handle) place.root_final = final_name(place.functions, handle.get());
    }
    return place.root_final;
}

// Whether the file or folder open in `file` is the one at the first `length` units of the
// log's path: the name Windows gives it is that path's, letter case aside, read as it is
// spelt or, when that differs, with the root in the form that Windows gives it (a substituted
// or mapped drive) and the short names expanded. A symbolic link, a junction, a mount point or
// an object-manager link on the way shows here as another name.
bool is_at(const LogPlace& place, HANDLE file, std::size_t length)
{
    const std::u16string actual = final_name(place.functions, file);
    if (actual.empty()) return false;
    const std::u16string path = place.path.substr(0, length);
    if (same_name(verbatim_name_of(path), actual)) return true;
    const std::u16string& root = root_final(place);
    if (root.empty()) return false;
    std::u16string buffer = path_buffer();
    const std::u16string long_form =
        taken(buffer, place.functions.long_path(as_wide(path), as_wide(buffer), static_cast<DWORD>(buffer.size())));
    return same_name(final_name_of(long_form, root), actual);
}

// A folder, where the log's path says it is.
bool is_folder_at(const LogPlace& place, HANDLE folder, std::size_t length)
{
    BY_HANDLE_FILE_INFORMATION information{};
    return system_calls.GetFileInformationByHandle(folder, &information) &&
           (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && is_at(place, folder, length);
}

// The log's own file: a regular disk file (not a folder, not a reparse point of any kind),
// with no other name (a hard link would make it another file's), where the log's path says.
bool is_the_log(const LogPlace& place, HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION information{};
    return system_calls.GetFileInformationByHandle(file, &information) &&
           (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
           information.nNumberOfLinks == 1 && place.functions.file_type(file) == FILE_TYPE_DISK &&
           is_at(place, file, place.path.size());
}

bool same_file(HANDLE one, HANDLE other)
{
    BY_HANDLE_FILE_INFORMATION a{};
    BY_HANDLE_FILE_INFORMATION b{};
    return system_calls.GetFileInformationByHandle(one, &a) && system_calls.GetFileInformationByHandle(other, &b) &&
           a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

enum class LastComponent {
    Opened,    // the open follows a link, junction or mount point of that name
    Itself,    // FILE_OPEN_REPARSE_POINT: such a name is opened itself, not what it leads to
};

// Opens, or makes, `name` in the folder open in `folder`: the name is looked up in that
// folder and nowhere else, whatever has become of the folder's path since it was checked.
// Synchronous, as CreateFileW's handles are, so that the runtime's copies write as usual.
UniqueFileHandle open_in(const LogFunctions& functions, HANDLE folder, std::u16string_view name, ACCESS_MASK access,
                         ULONG disposition, ULONG options, LastComponent last, NTSTATUS& status,
                         PSECURITY_DESCRIPTOR security = nullptr)
{
    UNICODE_STRING object_name{};
    object_name.Buffer = const_cast<PWSTR>(reinterpret_cast<const wchar_t*>(name.data()));
    object_name.Length = object_name.MaximumLength = static_cast<USHORT>(name.size() * sizeof(char16_t));
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &object_name, OBJ_CASE_INSENSITIVE, folder, security);
    IO_STATUS_BLOCK io{};
    HANDLE file = INVALID_HANDLE_VALUE;
    if (last == LastComponent::Itself) options |= FILE_OPEN_REPARSE_POINT;
    status = functions.create_file(&file, access | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL,
                                   share_all, disposition, options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
    if (status < 0) return {};
    return UniqueFileHandle(file);
}

constexpr ACCESS_MASK folder_access = FILE_TRAVERSE | FILE_READ_ATTRIBUTES;

// The folder `component` in `parent`: made there when it is not, private to the user
// (`security`), or opened and checked, when another launcher has just made it, to be where
// the log's path says, the first `length` units of it.
UniqueFileHandle make_folder_in(const LogPlace& place, HANDLE parent, std::u16string_view component,
                                std::size_t length, PSECURITY_DESCRIPTOR security)
{
    NTSTATUS status = 0;
    UniqueFileHandle folder = open_in(place.functions, parent, component, folder_access, FILE_CREATE,
                                      FILE_DIRECTORY_FILE, LastComponent::Itself, status, security);
    if (folder || status != name_collision) return folder;
    folder = open_in(place.functions, parent, component, folder_access, FILE_OPEN, FILE_DIRECTORY_FILE,
                     LastComponent::Opened, status);
    if (!folder || !is_folder_at(place, folder.get(), length)) return {};
    return folder;
}

// The log's folder, open, where the log's path says it is. The folders missing on the way
// are made from the nearest one that is there, each inside the one above it, by handle, so
// that none is made anywhere else; the launcher makes them private to the user. A folder is
// named here by how many units of the log's path name it.
UniqueFileHandle open_log_folder(const LogPlace& place)
{
    const std::size_t root_length = place.root_length;
    const std::size_t own_length = place.name_start == root_length ? root_length : place.name_start - 1;
    // The nearest that is there, opened by its path, and checked before anything is made in it.
    std::size_t length = own_length;
    UniqueFileHandle folder;
    for (;;) {
        const std::u16string path = place.path.substr(0, length);
        folder = UniqueFileHandle(system_calls.CreateFileW(as_wide(path), folder_access | SYNCHRONIZE, share_all,
                                                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                                           nullptr));
        if (folder) break;
        const DWORD error = last_system_error().code;
        if ((error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) || length == root_length) return {};
        const std::size_t separator = place.path.rfind(u'\\', length - 1);
        length = separator < root_length ? root_length : separator;
    }
    if (!is_folder_at(place, folder.get(), length)) return {};
    if (length == own_length) return folder;

    const PrivateFolderSecurity security;
    if (security.get() == nullptr) return {};
    while (length < own_length) {
        const std::size_t start = length == root_length ? length : length + 1;
        const std::size_t end = std::min(place.path.find(u'\\', start), own_length);
        if (end == start) return {};
        folder = make_folder_in(place, folder.get(), std::u16string_view(place.path).substr(start, end - start), end,
                                security.get());
        if (!folder) return {};
        length = end;
    }
    return folder;
}

// The log's file in its folder, opened for appending (made when it is not there) and checked
// to be the log's own. FILE_APPEND_DATA without FILE_WRITE_DATA: every write, the runtime's
// through its copies too, goes to the end of the file as it is then, whoever else appends to
// it. A name that is there but cannot be opened as itself (a dangling link under Wine) gives
// none. Of two launchers making it at once, the second opens the first one's.
UniqueFileHandle open_log_file(const LogPlace& place, HANDLE folder)
{
    const std::u16string_view name = std::u16string_view(place.path).substr(place.name_start);
    constexpr ACCESS_MASK access = FILE_APPEND_DATA | FILE_READ_ATTRIBUTES;
    for (int attempt = 0; attempt < 2; ++attempt) {
        NTSTATUS status = 0;
        UniqueFileHandle log = open_in(place.functions, folder, name, access, FILE_OPEN, FILE_NON_DIRECTORY_FILE,
                                       LastComponent::Itself, status);
        if (!log && status == name_not_found) {
            log = open_in(place.functions, folder, name, access, FILE_CREATE, FILE_NON_DIRECTORY_FILE,
                          LastComponent::Itself, status);
            if (!log && status == name_collision) continue;
        }
        if (!log || !is_the_log(place, log.get())) return {};
        return log;
    }
    return {};
}

// Sets aside the log open in `log`, found larger than the limit, as <name>.1 in the same
// folder; gives whether the path now names another file, the one to append to from now on.
// The file renamed is the one measured: the rename goes through a handle on the name, opened
// in the log's folder, only when that handle is found to be on the same file. Of two
// launchers that both found the log too large, the second thus finds the name taken by the
// first one's new log, or renames the old one, by now <name>.1, onto itself, where a rename
// by name would move the new log over the old one and lose it. The new name is given in the
// log's folder, by its handle, so that nothing is moved anywhere else. A rename that fails
// (<name>.1 is open in an older runtime) leaves the log where it is, to be appended to.
bool set_aside(const LogPlace& place, HANDLE folder, HANDLE log)
{
    const std::u16string_view name = std::u16string_view(place.path).substr(place.name_start);
    NTSTATUS status = 0;
    const UniqueFileHandle file = open_in(place.functions, folder, name, DELETE | FILE_READ_ATTRIBUTES, FILE_OPEN,
                                          FILE_NON_DIRECTORY_FILE, LastComponent::Itself, status);
    if (!file) return status == name_not_found;  // set aside by another
    if (!same_file(file.get(), log)) return true;

    std::u16string target(name);
    target += set_aside_suffix;
    // The structure ends in the new name; its length is in bytes, without a terminator.
    // (A buffer of units, as the name is; the heap aligns it for the structure.)
    std::vector<char16_t> buffer(offsetof(FILE_RENAME_INFORMATION, FileName) / sizeof(char16_t) + target.size());
    auto* rename = reinterpret_cast<FILE_RENAME_INFORMATION*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = folder;
    rename->FileNameLength = static_cast<ULONG>(target.size() * sizeof(char16_t));
    std::memcpy(rename->FileName, target.data(), target.size() * sizeof(char16_t));
    IO_STATUS_BLOCK io{};
    return place.functions.set_information(file.get(), &io, rename,
                                           static_cast<ULONG>(buffer.size() * sizeof(char16_t)),
                                           FileRenameInformation) >= 0;
}

std::uint64_t size_of(HANDLE file)
{
    FILE_STANDARD_INFO standard{};
    if (!system_calls.GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard)) {
        return 0;
    }
    return static_cast<std::uint64_t>(standard.EndOfFile.QuadPart);
}

// The log's path, full (no . or .. components, no / separators, no separator twice) unless
// given verbatim, and verbatim when it is long: the one form that every check and call
// below uses.
std::optional<std::u16string> prepared_path(const NativePath& path)
{
    Result<std::u16string> wide = to_wide_terminated(path);
    if (!wide) return std::nullopt;
    if (!wide->starts_with(verbatim_prefix)) {
        Result<std::u16string> full = full_path_name(*wide);
        if (!full) return std::nullopt;
        *wide = std::move(*full);
    }
    // Past MAX_PATH the file calls need the verbatim form; one too long even for that fails.
    Result<std::u16string> prepared = to_extended_length_form(std::move(*wide), false);
    if (!prepared || prepared->size() + set_aside_suffix.size() > longest_path) return std::nullopt;
    return std::move(*prepared);
}

}  // namespace

UniqueFileHandle open_runtime_log(const NativePath& path, std::uint64_t limit)
{
    if (names_a_device(path.units)) return {};
    std::optional<std::u16string> prepared = prepared_path(path);
    if (!prepared) return {};
    const std::optional<PathPrefix> prefix = parse_prefix(*prepared);
    const std::size_t last_separator = prepared->rfind(u'\\');
    if (!prefix || prefix->kind == PathPrefixKind::Device || prefix->length >= prepared->size() ||
        (*prepared)[prefix->length] != u'\\' || last_separator == std::u16string::npos ||
        last_separator + 1 == prepared->size()) {
        return {};  // no root of its own to check it from, or no file name
    }

    const LogFunctions functions;
    if (!functions.complete()) return {};
    const LogPlace place{functions, std::move(*prepared), last_separator + 1, prefix->length + 1};

    const UniqueFileHandle folder = open_log_folder(place);
    if (!folder) return {};
    UniqueFileHandle log = open_log_file(place, folder.get());
    if (!log) return {};
    // Set aside, the old file gives way to a new one; should that not open, the run goes on
    // in the old one.
    if (size_of(log.get()) > limit && set_aside(place, folder.get(), log.get())) {
        UniqueFileHandle fresh = open_log_file(place, folder.get());
        if (fresh) log = std::move(fresh);
    }
    return log;
}

namespace {

// kernel32's functions for the lines that the launcher appends, found at run time.
struct LineFunctions {
    decltype(&::GetSystemTime) system_time = nullptr;
    decltype(&::SystemTimeToTzSpecificLocalTime) to_local_time = nullptr;
    decltype(&::GetCurrentProcessId) process_id = nullptr;
    decltype(&::ReOpenFile) reopen = nullptr;
    decltype(&::ReadFile) read = nullptr;

    LineFunctions()
    {
        HMODULE kernel32 = system_calls.GetModuleHandleW(L"kernel32.dll");
        if (kernel32 == nullptr) return;
        system_time = TOVARN_FIND_FUNCTION(kernel32, GetSystemTime);
        to_local_time = TOVARN_FIND_FUNCTION(kernel32, SystemTimeToTzSpecificLocalTime);
        process_id = TOVARN_FIND_FUNCTION(kernel32, GetCurrentProcessId);
        reopen = TOVARN_FIND_FUNCTION(kernel32, ReOpenFile);
        read = TOVARN_FIND_FUNCTION(kernel32, ReadFile);
    }
};

LocalTime time_of(const SYSTEMTIME& time)
{
    return {time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond};
}

// The local time now, with its offset from UTC: one moment, read as UTC and converted by the
// time zone's rules for that moment. Should the conversion fail, UTC itself, as +00:00.
std::optional<LocalTime> local_now(const LineFunctions& functions)
{
    if (functions.system_time == nullptr) return std::nullopt;
    SYSTEMTIME utc{};
    functions.system_time(&utc);
    SYSTEMTIME local{};
    if (functions.to_local_time == nullptr || !functions.to_local_time(nullptr, &utc, &local)) return time_of(utc);
    LocalTime time = time_of(local);
    time.utc_offset_minutes = utc_offset_minutes(time, time_of(utc));
    return time;
}

// Whether a line appended now starts a line of its own: the log is empty, or its last byte
// is a line feed. The runtime writes through copies of the handle, which may only append, so
// the byte is read through another handle on the same file, which ReOpenFile opens by the
// handle and not by a name. When it cannot be read, a line feed is written to be sure.
bool at_line_start(const LineFunctions& functions, HANDLE log)
{
    if (functions.reopen == nullptr || functions.read == nullptr) return false;
    const UniqueFileHandle reader(functions.reopen(log, FILE_READ_DATA | SYNCHRONIZE, share_all, 0));
    if (!reader) return false;
    FILE_STANDARD_INFO standard{};
    if (!system_calls.GetFileInformationByHandleEx(reader.get(), FileStandardInfo, &standard, sizeof standard)) {
        return false;
    }
    if (standard.EndOfFile.QuadPart == 0) return true;
    const auto last = static_cast<std::uint64_t>(standard.EndOfFile.QuadPart - 1);
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(last);
    at.OffsetHigh = static_cast<DWORD>(last >> 32);
    char byte = 0;
    DWORD got = 0;
    return functions.read(reader.get(), &byte, 1, &got, &at) && got == 1 && byte == '\n';
}

void write_all(HANDLE log, std::string_view bytes)
{
    // A handle that may only append writes at the end of the file, whatever offset is given.
    while (!bytes.empty()) {
        const ULONG length = bytes.size() > 0x10000000 ? 0x10000000 : static_cast<ULONG>(bytes.size());
        IO_STATUS_BLOCK status{};
        if (system_calls.NtWriteFile(log, nullptr, nullptr, nullptr, &status,
                                     const_cast<char*>(bytes.data()), length, nullptr,
                                     nullptr) < 0 ||
            status.Information == 0) {
            return;
        }
        bytes.remove_prefix(status.Information < length ? status.Information : length);
    }
}

void append_line(const LineFunctions& functions, HANDLE log, std::string_view bytes)
{
    if (at_line_start(functions, log)) {
        write_all(log, bytes);
        return;
    }
    // One write, so that nothing comes between the line feed and the line.
    std::string line = "\n";
    line += bytes;
    write_all(log, line);
}

}  // namespace

namespace {

// The run's marker, or with a follow-up its end line, at the time now.
void append_run_line(HANDLE log, std::uint32_t exit_code, std::optional<RunFollowUp> follow_up)
{
    const LineFunctions functions;
    const std::optional<LocalTime> now = local_now(functions);
    if (!now || functions.process_id == nullptr) return;
    const std::uint32_t process_id = functions.process_id();
    append_line(functions, log,
                follow_up ? run_end_line(*now, process_id, exit_code, *follow_up) : run_marker(*now, process_id));
}

}  // namespace

void mark_runtime_start(HANDLE log) { append_run_line(log, 0, std::nullopt); }

void mark_runtime_end(HANDLE log, std::uint32_t exit_code, RunFollowUp follow_up)
{
    append_run_line(log, exit_code, follow_up);
}

void append_to_log(HANDLE log, std::string_view bytes)
{
    append_line(LineFunctions{}, log, bytes);
}

}  // namespace tovarn
