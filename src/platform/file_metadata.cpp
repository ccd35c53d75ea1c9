#include "platform/file_metadata.hpp"

#include <string>

#include "base/last_error.hpp"
#include "base/system_calls.hpp"
#include "base/unique_handle.hpp"
#include "platform/long_path.hpp"

namespace tovarn {

namespace {

constexpr DWORD name_surrogate_bit = 0x20000000;

bool is_name_surrogate(const FileMetadata& metadata)
{
    return (metadata.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
           (metadata.reparse_tag & name_surrogate_bit) != 0;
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

Result<FileMetadata> query_file_metadata(const NativePath& path, bool follow_links)
{
    TOVARN_TRY(std::u16string&& wide, to_wide_terminated(path));
    TOVARN_TRY(const std::u16string& prepared,
               to_extended_length_form(std::move(wide), /*prefer_verbatim=*/true));

    Result<FileMetadata> metadata = query_prepared(prepared, follow_links);
    // An entry that cannot be followed may still be a file of its own kind; only a link
    // that leads nowhere stays a failure.
    if (follow_links && !metadata && is_system_error(metadata.error(), ERROR_CANT_ACCESS_FILE)) {
        Result<FileMetadata> unfollowed = query_prepared(prepared, /*follow_links=*/false);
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
