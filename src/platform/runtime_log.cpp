#include "platform/runtime_log.hpp"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "base/last_error.hpp"
#include "base/module_function.hpp"
#include "base/system_calls.hpp"
#include "base/win32.hpp"
#include "platform/long_path.hpp"
#include "platform/runtime_log_text.hpp"

namespace tovarn {
namespace {

constexpr std::u16string_view set_aside_suffix = u".1";

// The longest path a file call takes: a UNICODE_STRING holds at most 32767 units. Windows
// refuses a longer one; Wine cuts it short and opens the file of the shorter name, so it is
// refused here before any call.
constexpr std::size_t longest_path = 32767;

// kernel32's functions that only the log needs, found at run time: the launcher's import
// table stays the same with a log as without one.
struct LogFunctions {
    decltype(&::GetFileType) file_type = nullptr;
    decltype(&::SetFileInformationByHandle) set_information = nullptr;
    decltype(&::CreateDirectoryW) create_directory = nullptr;

    LogFunctions()
    {
        // kernel32 is loaded in every process.
        HMODULE kernel32 = system_calls.GetModuleHandleW(L"kernel32.dll");
        if (kernel32 == nullptr) return;
        file_type = TOVARN_FIND_FUNCTION(kernel32, GetFileType);
        set_information = TOVARN_FIND_FUNCTION(kernel32, SetFileInformationByHandle);
        create_directory = TOVARN_FIND_FUNCTION(kernel32, CreateDirectoryW);
    }
};

// A handle on a disk file, not a console, a pipe or another device that a name led to.
bool is_disk_file(const LogFunctions& functions, HANDLE file)
{
    return functions.file_type != nullptr && functions.file_type(file) == FILE_TYPE_DISK;
}

bool same_file(HANDLE one, HANDLE other)
{
    BY_HANDLE_FILE_INFORMATION a{}, b{};
    return system_calls.GetFileInformationByHandle(one, &a) &&
           system_calls.GetFileInformationByHandle(other, &b) &&
           a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

// Sets aside the file that `log` has open, which was found larger than the limit; gives
// whether the path now names another file, the one to append to from now on. The file
// renamed is the one measured: the rename goes through a handle on the path only when that
// handle is found to be on the same file, not through the name. Of two launchers that both
// found the log too large, the second thus finds the path taken by the first one's new log,
// or renames the old one, by now <path>.1, onto itself, where a rename by name would move
// the new log over the old one and lose it. A rename that fails (<path>.1 is open in an
// older runtime) leaves the log where it is, to be appended to.
bool set_aside(const LogFunctions& functions, const std::u16string& path, HANDLE log)
{
    if (functions.set_information == nullptr) return false;
    UniqueFileHandle file(system_calls.CreateFileW(as_wide(path),
                                                   DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                                   share_all, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return last_system_error().code == ERROR_FILE_NOT_FOUND;  // set aside by another
    if (!same_file(file.get(), log)) return true;

    std::u16string target = path;
    target += set_aside_suffix;
    // The structure ends in the new name; its length is in bytes, without the terminator.
    std::vector<unsigned char> buffer(offsetof(FILE_RENAME_INFO, FileName) +
                                      (target.size() + 1) * sizeof(char16_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(target.size() * sizeof(char16_t));
    std::memcpy(rename->FileName, target.c_str(), (target.size() + 1) * sizeof(char16_t));
    return functions.set_information(file.get(), FileRenameInfo, rename,
                                     static_cast<DWORD>(buffer.size())) != FALSE;
}

// The folders above the file, from the top down; one that is there already, or cannot be
// made, is passed over: the open that follows tells whether the file can be had.
void make_folders(const LogFunctions& functions, const std::u16string& path)
{
    if (functions.create_directory == nullptr) return;
    const std::optional<PathPrefix> prefix = parse_prefix(path);
    if (!prefix) return;
    bool slash_separates = true;
    switch (prefix->kind) {
    case PathPrefixKind::Drive:
    case PathPrefixKind::Unc: break;
    case PathPrefixKind::VerbatimDrive:
    case PathPrefixKind::VerbatimUnc: slash_separates = false; break;
    default: return;  // no root of its own to build from
    }
    for (std::size_t at = prefix->length + 1; at < path.size(); ++at) {
        const char16_t unit = path[at];
        if (unit != u'\\' && !(slash_separates && unit == u'/')) continue;
        const std::u16string folder = path.substr(0, at);
        (void)functions.create_directory(as_wide(folder), nullptr);
    }
}

HANDLE open_for_appending(const std::u16string& path)
{
    // FILE_APPEND_DATA without FILE_WRITE_DATA: every write, the runtime's through its copies
    // too, goes to the end of the file as it is then, whoever else appends to it. Reading the
    // attributes (the size) is allowed whatever sharing others asked for.
    return system_calls.CreateFileW(as_wide(path), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                    share_all, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::uint64_t size_of(HANDLE file)
{
    FILE_STANDARD_INFO standard{};
    if (!system_calls.GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard)) {
        return 0;
    }
    return static_cast<std::uint64_t>(standard.EndOfFile.QuadPart);
}

}  // namespace

UniqueFileHandle open_runtime_log(const NativePath& path, std::uint64_t limit)
{
    if (names_a_device(path.units)) return {};
    Result<std::u16string> wide = to_wide_terminated(path);
    if (!wide) return {};
    // Past MAX_PATH the file calls need the verbatim form; one too long even for that fails.
    Result<std::u16string> prepared = to_extended_length_form(std::move(*wide), false);
    if (!prepared || prepared->size() + set_aside_suffix.size() > longest_path) return {};

    const LogFunctions functions;
    UniqueFileHandle log(open_for_appending(*prepared));
    if (!log && last_system_error().code == ERROR_PATH_NOT_FOUND) {
        make_folders(functions, *prepared);
        log = UniqueFileHandle(open_for_appending(*prepared));
    }
    if (!log || !is_disk_file(functions, log.get())) return {};
    // Set aside, the old file gives way to a new one; should that not open, the run goes on
    // in the old one.
    if (size_of(log.get()) > limit && set_aside(functions, *prepared, log.get())) {
        UniqueFileHandle fresh(open_for_appending(*prepared));
        if (fresh && is_disk_file(functions, fresh.get())) log = std::move(fresh);
    }
    return log;
}

void mark_runtime_start(HANDLE log)
{
    HMODULE kernel32 = system_calls.GetModuleHandleW(L"kernel32.dll");
    if (kernel32 == nullptr) return;
    const auto local_time = TOVARN_FIND_FUNCTION(kernel32, GetLocalTime);
    const auto process_id = TOVARN_FIND_FUNCTION(kernel32, GetCurrentProcessId);
    if (local_time == nullptr || process_id == nullptr) return;
    SYSTEMTIME now{};
    local_time(&now);
    const LocalTime time{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
    append_to_log(log, run_marker(time, process_id()));
}

void append_to_log(HANDLE log, std::string_view bytes)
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

}  // namespace tovarn
