#include "platform/path_services.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/internal_failure.hpp"
#include "base/last_error.hpp"
#include "base/system_calls.hpp"
#include "base/unique_handle.hpp"
#include "platform/path_prefixes.hpp"

namespace tovarn {

namespace {

// A call that fills the buffer exactly without saying that it was too small, with the
// position that its report has always named.
constexpr InternalFailure full_buffer_unexplained{"internal error: entered unreachable code",
                                                  std::nullopt,
                                                  {"src\\platform\\path_services", 169, 95}};

// Below this many units with the terminator, an absolute drive or share path passes the
// MAX_PATH limit of file calls as it is; GetFullPathNameW output of 247 units or more
// needs the verbatim prefix.
constexpr std::size_t short_path_limit = 248;
constexpr std::size_t long_full_path = 247;

constexpr std::uint32_t largest_buffer = 0xFFFFFFFF;

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD name_surrogate_bit = 0x20000000;

bool is_separator(char16_t unit) { return unit == u'\\' || unit == u'/'; }

bool is_name_surrogate(const FileMetadata& metadata)
{
    return (metadata.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
           (metadata.reparse_tag & name_surrogate_bit) != 0;
}

bool is_short_absolute(std::u16string_view w)
{
    if (w.size() + 1 >= short_path_limit) return false;
    const bool drive_form = w.size() >= 2 && !is_separator(w[0]) && w[1] == u':';
    if (drive_form && (w.size() == 2 || is_separator(w[2]))) return true;
    return w.size() >= 2 && is_separator(w[0]) && is_separator(w[1]);
}

// The prefix that lets a full path past MAX_PATH, chosen by the path's form.
std::u16string with_verbatim_prefix(std::u16string full)
{
    const std::u16string_view f = full;
    if (f.size() >= 3 && f[1] == u':' && f[2] == u'\\') {
        return std::u16string(verbatim_prefix) + full;
    }
    if (f.starts_with(device_prefix)) {
        return std::u16string(verbatim_prefix) + std::u16string(f.substr(device_prefix.size()));
    }
    if (f.starts_with(verbatim_prefix) || (f.size() >= 2 && f[0] == u'\\' && f[1] == u'?')) {
        return full;
    }
    if (f.starts_with(u"\\\\")) {
        return std::u16string(verbatim_unc_prefix) + std::u16string(f.substr(2));
    }
    return full;
}

Result<FileMetadata> metadata_from_handle(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!system_calls.GetFileInformationByHandle(file, &info)) return last_error();
    FileMetadata metadata{info.dwFileAttributes, 0};
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        FILE_ATTRIBUTE_TAG_INFO tag{};
        if (!system_calls.GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag,
                                                       sizeof tag)) {
            return last_error();
        }
        if ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            metadata.reparse_tag = tag.ReparseTag;
        }
    }
    return metadata;
}

// A file that is locked, or whose security forbids even opening it without access
// rights, still shows in its folder's listing, which needs no handle on the file.
Result<FileMetadata> metadata_from_listing(const std::u16string& path, bool follow_links,
                                           DWORD open_error)
{
    WIN32_FIND_DATAW data{};
    HANDLE search = system_calls.FindFirstFileExW(as_wide(path), FindExInfoBasic, &data,
                                                  FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return error_from(open_error);
    system_calls.FindClose(search);

    FileMetadata metadata{data.dwFileAttributes, 0};
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        metadata.reparse_tag = data.dwReserved0;
    }
    // The listing describes the link itself; a link to follow could lead nowhere.
    if (follow_links && is_name_surrogate(metadata)) return error_from(open_error);
    return metadata;
}

Result<FileMetadata> query_prepared(const std::u16string& path, bool follow_links)
{
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;  // without it a folder cannot be opened
    if (!follow_links) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    UniqueFileHandle file(system_calls.CreateFileW(as_wide(path), 0, share_all, nullptr,
                                                   OPEN_EXISTING, flags, nullptr));
    if (!file) {
        const DWORD error = GetLastError();
        if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) {
            return metadata_from_listing(path, follow_links, error);
        }
        return error_from(error);
    }
    return metadata_from_handle(file.get());
}

bool is_system_error(const Failure& failure, DWORD code)
{
    const auto* error = std::get_if<SystemError>(&failure.form);
    return error != nullptr && error->code == static_cast<std::int32_t>(code);
}

}  // namespace

Result<std::u16string> fill_wide_buffer(WideBufferCall call, std::uint32_t first_size)
{
    char16_t stack_buffer[first_wide_buffer_size];
    std::vector<char16_t> heap_buffer;
    std::uint64_t n = first_size;

    for (;;) {
        char16_t* buffer = stack_buffer;
        std::uint32_t size = static_cast<std::uint32_t>(n);
        if (n > first_wide_buffer_size) {
            heap_buffer.resize(static_cast<std::size_t>(n));
            // A buffer that came out larger than asked for is offered whole.
            heap_buffer.resize(std::min<std::size_t>(heap_buffer.capacity(), largest_buffer));
            buffer = heap_buffer.data();
            size = static_cast<std::uint32_t>(heap_buffer.size());
        }

        // Success leaves the last error alone, so a count of 0 is an empty result only
        // when the last error is still the 0 set here.
        SetLastError(0);
        const std::uint32_t k = call(buffer, size);
        if (k == 0) {
            const DWORD error = GetLastError();
            if (error != 0) return error_from(error);
        }
        if (k == size) {
            // A call that truncates returns the size and says ERROR_INSUFFICIENT_BUFFER.
            if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) fail_internal(full_buffer_unexplained);
            n = std::min<std::uint64_t>(2 * std::uint64_t{size}, largest_buffer);
            continue;
        }
        if (k > size) {
            // The call has said how many units it needs.
            n = k;
            continue;
        }
        return std::u16string(buffer, k);
    }
}

Result<NativePath> current_executable_path()
{
    Result<std::u16string> units =
        fill_wide_buffer([](char16_t* buffer, std::uint32_t size) -> std::uint32_t {
            // The NULL module is the process's own executable.
            return system_calls.GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(buffer),
                                                   size);
        });
    if (!units) return std::unexpected(std::move(units.error()));
    return NativePath{std::move(*units)};
}

Result<std::u16string> to_wide_terminated(const NativePath& path)
{
    if (path.units.find(u'\0') != std::u16string::npos) return fixed_failure(nul_in_winapi_string);
    return path.units;
}

Result<std::u16string> to_extended_length_form(std::u16string wide, bool prefer_verbatim)
{
    const std::u16string_view w = wide;
    if (w.empty() || w.starts_with(verbatim_prefix) || w.starts_with(nt_object_prefix)) {
        return wide;
    }
    if (is_short_absolute(w)) return wide;

    Result<std::u16string> full =
        fill_wide_buffer([&](char16_t* buffer, std::uint32_t size) -> std::uint32_t {
            return system_calls.GetFullPathNameW(as_wide(wide), size,
                                                 reinterpret_cast<wchar_t*>(buffer), nullptr);
        });
    if (!full) return full;
    if (prefer_verbatim || full->size() >= long_full_path) {
        return with_verbatim_prefix(std::move(*full));
    }
    return full;
}

Result<FileMetadata> query_file_metadata(const NativePath& path, bool follow_links)
{
    Result<std::u16string> wide = to_wide_terminated(path);
    if (!wide) return std::unexpected(std::move(wide.error()));
    Result<std::u16string> prepared =
        to_extended_length_form(std::move(*wide), /*prefer_verbatim=*/true);
    if (!prepared) return std::unexpected(std::move(prepared.error()));

    Result<FileMetadata> metadata = query_prepared(*prepared, follow_links);
    // An entry that cannot be followed may still be a file of its own kind; only a link
    // that leads nowhere stays a failure.
    if (follow_links && !metadata && is_system_error(metadata.error(), ERROR_CANT_ACCESS_FILE)) {
        Result<FileMetadata> unfollowed = query_prepared(*prepared, /*follow_links=*/false);
        if (unfollowed && !is_name_surrogate(*unfollowed)) return unfollowed;
    }
    return metadata;
}

bool path_exists(const NativePath& path)
{
    return query_file_metadata(path, /*follow_links=*/true).has_value();
}

bool path_is_file(const NativePath& path)
{
    const Result<FileMetadata> metadata = query_file_metadata(path, /*follow_links=*/true);
    return metadata && (metadata->attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace tovarn
