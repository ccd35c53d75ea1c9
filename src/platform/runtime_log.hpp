#pragma once

#include <cstdint>
#include <string_view>

#include "base/unique_handle.hpp"
#include "base/win32.hpp"
#include "platform/native_path.hpp"
#include "platform/runtime_log_text.hpp"

namespace tovarn {

// Opens the runtime's log for appending, in this order: the log's folder is opened, and the
// folders missing on its path are made, each inside the one above it and private to the user
// (private_folder.hpp); the file is opened in that folder (made when it is not there) with
// every kind of sharing; and a file larger than `limit` bytes is set aside as <path>.1
// (replacing an older one) and a new one opened in its place. The handle is the launcher's
// own and not inheritable.
//
// Only the log's own file is ever appended to or set aside: a regular disk file with no other
// name, that is where the path says. Its folder, and the file, are each checked by the name
// Windows gives the handle against the path, so that a symbolic link, a junction, a mount
// point or an object-manager link anywhere on the way, a link or junction planted at the
// file's name, or a hard link there gives no handle; nothing outside the log's folder is
// made, written, renamed or replaced. Nothing here fails the launch: that, a path that names
// a device, a folder that cannot be made or written, a path too long, a file that is no disk
// file, each gives an empty handle, and the runtime's output then goes to the null device. A
// file that cannot be set aside (an older runtime still writes to <path>.1) is appended to as
// it is.
[[nodiscard]] UniqueFileHandle open_runtime_log(const NativePath& path, std::uint64_t limit);

// Appends the line that marks a start of the runtime (run_marker), with the local time, its
// offset from UTC and this process's id, so that a reader can tell the runs apart: before
// each start, restarts included.
void mark_runtime_start(HANDLE log);

// Appends the line that tells how the runtime's run ended (run_end_line): its exit status,
// and what follows.
void mark_runtime_end(HANDLE log, std::uint32_t exit_code, RunFollowUp follow_up);

// Appends the bytes to the log, starting on a line of their own whatever the runtime wrote
// last: after a line feed when the log's last byte is not one. The outcome is not looked at.
// The two lines above are appended in the same way.
void append_to_log(HANDLE log, std::string_view bytes);

}  // namespace tovarn
