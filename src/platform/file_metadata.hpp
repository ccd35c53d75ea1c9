#pragma once

#include <cstdint>

#include "base/failure.hpp"
#include "platform/native_path.hpp"

namespace tovarn {

struct FileMetadata {
    std::uint32_t attributes = 0;
    std::uint32_t reparse_tag = 0;
};

// Opens the entry without asking for any access right and reads its attributes.
[[nodiscard]] Result<FileMetadata> query_file_metadata(const NativePath& path,
                                                       bool follow_links);

// True exactly when the metadata query, following links, succeeds.
[[nodiscard]] bool path_exists(const NativePath& path);

// True when the metadata query, following links, succeeds for an entry that is not a
// folder. Like path_exists it asks for no access right and reads nothing of the file.
[[nodiscard]] bool path_is_file(const NativePath& path);

}  // namespace tovarn
