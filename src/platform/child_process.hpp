#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/failure.hpp"
#include "base/unique_handle.hpp"
#include "platform/launch_request.hpp"

namespace tovarn {

// The created child: its process handle and its main-thread handle.
class ChildProcess {
public:
    ChildProcess(UniqueHandle process_handle, UniqueHandle thread_handle)
        : process(std::move(process_handle)), main_thread(std::move(thread_handle))
    {
    }
    ChildProcess(ChildProcess&&) noexcept = default;
    ChildProcess& operator=(ChildProcess&&) = delete;
    ~ChildProcess();

    UniqueHandle process;
    UniqueHandle main_thread;
};

// The longest command line that CreateProcessW takes, its terminator included, and the
// error that Windows gives for a longer one: ERROR_FILENAME_EXCED_RANGE, "The filename or
// extension is too long".
inline constexpr std::size_t create_process_line_limit = 32767;
inline constexpr DWORD command_line_too_long = ERROR_FILENAME_EXCED_RANGE;

// Starts the plan's program with inheritable standard handles. On success the child
// runs and the launcher's copies of the child's standard handles are already closed. `log`
// is the runtime's log (runtime_log.hpp), of which each stream that chooses it gets a copy;
// without one those streams go to the null device. With `limit_command_line` a command line
// longer than CreateProcessW takes fails the creation with command_line_too_long before the
// call, as Windows would fail it, where another host might start the child with part of it.
[[nodiscard]] Result<ChildProcess> spawn_child(const LaunchPlan& plan, HANDLE log = nullptr,
                                               bool limit_command_line = false);

// Waits without a time-out until the child has ended, then reads its exit code.
[[nodiscard]] Result<std::uint32_t> wait_child(const ChildProcess& child);

// Closes the process handle, then the main-thread handle. The child is never ended.
void release_child(ChildProcess& child);

// Parts of spawn_child, exposed for tests.
[[nodiscard]] Result<std::u16string> to_application_name(const NativePath& program);
// A stream's inheritable handle as it chose; `log` is the runtime's log for a stream that
// chooses it (without one, or without a copy of it, such a stream gets the null device).
[[nodiscard]] Result<UniqueHandle> prepare_std_handle(StreamChoice choice, DWORD std_id,
                                                      HANDLE log = nullptr);
[[nodiscard]] bool is_batch_file(std::u16string_view full_path);

}  // namespace tovarn
