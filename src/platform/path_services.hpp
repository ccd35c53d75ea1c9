#pragma once

#include <cstdint>
#include <string>

#include "base/failure.hpp"
#include "base/function_ref.hpp"
#include "platform/native_path.hpp"

namespace tovarn {

// A Win32 call that fills a caller's UTF-16 buffer: it is given the buffer and its size
// in units and returns a count of units, as GetModuleFileNameW and GetFullPathNameW do.
using WideBufferCall = FunctionRef<std::uint32_t(char16_t* buffer, std::uint32_t size)>;

inline constexpr std::uint32_t first_wide_buffer_size = 512;

// Runs `call` with a growing buffer until the result fits, and returns the units written.
// A call that fills the buffer exactly without saying it was too small is a fatal
// internal failure.
[[nodiscard]] Result<std::u16string> fill_wide_buffer(
    WideBufferCall call, std::uint32_t first_size = first_wide_buffer_size);

// The running launcher's own path, as GetModuleFileNameW reports it.
[[nodiscard]] Result<NativePath> current_executable_path();

// The path's units for Windows; c_str() is the terminated form. Fails with
// nul_in_winapi_string for a path holding a NUL unit, before any Win32 call.
[[nodiscard]] Result<std::u16string> to_wide_terminated(const NativePath& path);

// The form a path must take to pass the MAX_PATH limit of file calls: unchanged when it
// is already verbatim or short and absolute, else the full path, with a \\?\ or
// \\?\UNC\ prefix when prefer_verbatim is set or the full path has 247 units or more.
[[nodiscard]] Result<std::u16string> to_extended_length_form(std::u16string wide,
                                                             bool prefer_verbatim);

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
