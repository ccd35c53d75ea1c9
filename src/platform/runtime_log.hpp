#pragma once

#include <cstdint>
#include <string_view>

#include "platform/native_path.hpp"
#include "platform/unique_handle.hpp"

namespace tovarn {

// Opens the runtime's log for appending, in this order: the folders missing on the path are
// created, the file is opened (made when it is not there) with every kind of sharing, a file
// larger than `limit` bytes is set aside as <path>.1 (replacing an older one) and a new one
// opened in its place, and one line marking this run is appended. The handle is the launcher's own and not
// inheritable. Nothing here fails the launch: a path that names a device, a folder that
// cannot be made or written, a path too long, a file that is no disk file, each gives an
// empty handle, and the runtime's output then goes to the null device. A file that cannot
// be set aside (an older runtime still writes to <path>.1) is appended to as it is.
[[nodiscard]] UniqueFileHandle open_runtime_log(const NativePath& path, std::uint64_t limit);

// Appends the bytes to the log; the outcome is not looked at.
void append_to_log(HANDLE log, std::string_view bytes);

}  // namespace tovarn
