#pragma once

#include <cstdint>
#include <string_view>

#include "base/unique_handle.hpp"
#include "base/win32.hpp"
#include "platform/native_path.hpp"

namespace tovarn {

// Opens the runtime's log for appending, in this order: the folders missing on the path are
// created, the file is opened (made when it is not there) with every kind of sharing, and a
// file larger than `limit` bytes is set aside as <path>.1 (replacing an older one) and a new
// one opened in its place. The handle is the launcher's own and not inheritable. Nothing
// here fails the launch: a path that names a device, a folder that cannot be made or
// written, a path too long, a file that is no disk file, each gives an empty handle, and the
// runtime's output then goes to the null device. A file that cannot be set aside (an older
// runtime still writes to <path>.1) is appended to as it is.
[[nodiscard]] UniqueFileHandle open_runtime_log(const NativePath& path, std::uint64_t limit);

// Appends the line that marks a start of the runtime (run_marker), with the local time and
// this process's id, so that a reader can tell the runs apart: before each start, restarts
// included.
void mark_runtime_start(HANDLE log);

// Appends the bytes to the log; the outcome is not looked at.
void append_to_log(HANDLE log, std::string_view bytes);

}  // namespace tovarn
