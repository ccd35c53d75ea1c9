#include "platform/child_process.hpp"

#include <optional>
#include <string_view>

#include "base/ascii_case.hpp"
#include "base/last_error.hpp"
#include "base/system_calls.hpp"
#include "base/unique_resource.hpp"
#include "base/win32.hpp"
#include "platform/command_line.hpp"
#include "platform/environment.hpp"
#include "platform/environment_win32.hpp"
#include "platform/long_path.hpp"
#include "platform/path_prefixes.hpp"

namespace tovarn {
namespace {

// Creations in one process are serialised, so that the inheritable copies of the standard
// handles, which exist only while the lock is held, reach no other creation's child.
SRWLOCK process_creation_lock = SRWLOCK_INIT;

struct ExclusiveLockTraits {
    using Value = SRWLOCK*;
    static SRWLOCK* empty() { return nullptr; }
    static void close(SRWLOCK* lock) { ReleaseSRWLockExclusive(lock); }
};
using CreationLock = UniqueResource<ExclusiveLockTraits>;

[[nodiscard]] CreationLock lock_creations()
{
    AcquireSRWLockExclusive(&process_creation_lock);
    return CreationLock(&process_creation_lock);
}

constexpr std::u16string_view null_device = u"\\\\.\\NUL";

// Above this many units with the terminator, CreateProcessW takes the name as it is.
constexpr std::size_t max_path_units = 260;

constexpr FixedMessageFailure batch_file_refused{
    ErrorCategory::InvalidInput, "batch files are not started by the launcher"};

// A verbatim name that GetFullPathNameW gives back unchanged in its plain form can be
// passed without the prefix; otherwise the prefix carries a meaning and stays.
[[nodiscard]] Result<std::u16string> without_verbatim_prefix_if_plain(std::u16string wide,
                                                                      std::u16string plain)
{
    Result<std::u16string> full = full_path_name(plain);
    if (!full) return full;
    if (*full == plain) return full;
    return wide;
}

// `suffix` is in lower case.
[[nodiscard]] bool ends_with_ignoring_ascii_case(std::u16string_view text,
                                                 std::u16string_view suffix)
{
    if (text.size() < suffix.size()) return false;
    text.remove_prefix(text.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        if (ascii_lower(text[i]) != suffix[i]) return false;
    }
    return true;
}

}  // namespace

ChildProcess::~ChildProcess() { release_child(*this); }

bool is_batch_file(std::u16string_view full_path)
{
    return ends_with_ignoring_ascii_case(full_path, u".bat") ||
           ends_with_ignoring_ascii_case(full_path, u".cmd");
}

Result<std::u16string> to_application_name(const NativePath& program)
{
    Result<std::u16string> wide = to_wide_terminated(program);
    if (!wide) return wide;
    const std::u16string_view w = *wide;
    const std::size_t length = w.size() + 1;

    if (length > max_path_units) return wide;
    if (w.starts_with(verbatim_prefix) && w.size() >= 7 && w[5] == u':' && w[6] == u'\\') {
        std::u16string plain(w.substr(verbatim_prefix.size()));
        return without_verbatim_prefix_if_plain(std::move(*wide), std::move(plain));
    }
    if (w.starts_with(verbatim_unc_prefix)) {
        // From the C of UNC on, with the C read as a backslash: \\server\share\...
        std::u16string plain(w.substr(6));
        plain[0] = u'\\';
        return without_verbatim_prefix_if_plain(std::move(*wide), std::move(plain));
    }
    return to_extended_length_form(std::move(*wide), /*prefer_verbatim=*/false);
}

Result<UniqueHandle> prepare_std_handle(StreamChoice choice, DWORD std_id, HANDLE log)
{
    if (choice != StreamChoice::Null) {
        // A copy of the launcher's own handle for the stream, or of the runtime's log.
        HANDLE own = choice == StreamChoice::Log ? log : system_calls.GetStdHandle(std_id);
        const bool present = own != nullptr && own != INVALID_HANDLE_VALUE;
        HANDLE copy = nullptr;
        if (present && system_calls.DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(),
                                                    &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
            return UniqueHandle(copy);
        }
        if (choice == StreamChoice::Inherit) {
            // A launcher started without this stream passes none on; that is no failure.
            if (!present) return UniqueHandle{};
            return last_error();
        }
        // No log, or no copy of it: the null device, as without one. The log never stops a
        // launch.
    }

    // Each stream gets a handle of its own on the null device, inheritable by the child.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const DWORD access = std_id == STD_INPUT_HANDLE ? GENERIC_READ : GENERIC_WRITE;
    const std::u16string device(null_device);
    HANDLE file = system_calls.CreateFileW(as_wide(device), access, share_all, &inheritable,
                                           OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return last_error();
    return UniqueHandle(file);
}

namespace {

// A batch file would be run by the command interpreter, which reads its command line by
// other rules than the ones it was quoted by; it is refused rather than started. A name
// that Windows takes as it is (verbatim, or an object name) is tested as it is, any other
// as its full path.
[[nodiscard]] Result<void> refuse_batch_file(const std::u16string& application_name)
{
    if (application_name.starts_with(verbatim_prefix) ||
        application_name.starts_with(nt_object_prefix)) {
        if (is_batch_file(application_name)) return fixed_failure(batch_file_refused);
        return {};
    }
    TOVARN_TRY(const std::u16string& full, full_path_name(application_name));
    if (is_batch_file(full)) return fixed_failure(batch_file_refused);
    return {};
}

// What CreateProcessW is given, all of it prepared before the creation lock is taken.
struct PreparedCreation {
    std::u16string application_name;
    std::u16string command_line;                    // writable: CreateProcessW may change it
    std::optional<std::u16string> environment_block;  // none: the launcher's own, inherited
    std::optional<std::u16string> working_folder;     // none: the launcher's current folder
    DWORD creation_flags = CREATE_UNICODE_ENVIRONMENT;
    StreamChoice stdin_stream{};
    StreamChoice stdout_stream{};
    StreamChoice stderr_stream{};
};

// The first piece: what the creation needs, each string checked, in this order: the
// environment (the launcher's own, read now), the application name and the batch-file
// test, the command line, the environment block, the working folder. Filled in place:
// each string is moved once, to where the creation reads it.
[[nodiscard]] Result<void> prepare_creation(const LaunchPlan& plan, PreparedCreation& creation)
{
    creation.stdin_stream = plan.stdin_stream;
    creation.stdout_stream = plan.stdout_stream;
    creation.stderr_stream = plan.stderr_stream;
    // A console launcher starts the runtime on its console, or detached when it has none.
    if (plan.console_control != nullptr) {
        creation.creation_flags |= plan.console_control->runtime_creation_flags();
    }

    std::optional<EnvironmentMap> environment;
    if (!plan.environment_overrides.empty()) {
        environment.emplace(child_environment(plan.environment_overrides));
    }

    TOVARN_TRY(creation.application_name, to_application_name(plan.program));
    TOVARN_RETURN_IF_FAILED(refuse_batch_file(creation.application_name));
    TOVARN_TRY(creation.command_line, build_command_line(plan.program.units, plan.arguments));
    if (environment) {
        TOVARN_TRY(creation.environment_block, build_environment_block(*environment));
    }
    // The runtime starts in the plan's folder, handed over as it is: a folder that does not
    // exist, or one that Windows refuses as a current folder, fails the creation with
    // CreateProcessW's own error.
    if (plan.working_folder) {
        TOVARN_TRY(creation.working_folder, to_wide_terminated(*plan.working_folder));
    }
    return {};
}

// The second piece, under the creation lock: the child's three standard handles, then the
// child. Destruction order is the release order: the standard handle slots (error,
// output, input), then the lock.
[[nodiscard]] Result<ChildProcess> create_child(PreparedCreation& creation, HANDLE log)
{
    const CreationLock lock = lock_creations();
    TOVARN_TRY(const UniqueHandle& stdin_slot,
               prepare_std_handle(creation.stdin_stream, STD_INPUT_HANDLE));
    TOVARN_TRY(const UniqueHandle& stdout_slot,
               prepare_std_handle(creation.stdout_stream, STD_OUTPUT_HANDLE, log));
    TOVARN_TRY(const UniqueHandle& stderr_slot,
               prepare_std_handle(creation.stderr_stream, STD_ERROR_HANDLE, log));

    STARTUPINFOW startup{};
    startup.cb = sizeof(STARTUPINFOW);
    if (stdin_slot || stdout_slot || stderr_slot) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = stdin_slot.get();
        startup.hStdOutput = stdout_slot.get();
        startup.hStdError = stderr_slot.get();
    }

    PROCESS_INFORMATION created{};
    if (!system_calls.CreateProcessW(
            as_wide(creation.application_name), as_wide(creation.command_line), nullptr,
            nullptr, /*bInheritHandles=*/TRUE, creation.creation_flags,
            creation.environment_block ? creation.environment_block->data() : nullptr,
            creation.working_folder ? as_wide(*creation.working_folder) : nullptr, &startup,
            &created)) {
        return last_error();
    }
    return ChildProcess(UniqueHandle(created.hProcess), UniqueHandle(created.hThread));
}

}  // namespace

Result<ChildProcess> spawn_child(const LaunchPlan& plan, HANDLE log, bool limit_command_line)
{
    PreparedCreation creation;
    TOVARN_RETURN_IF_FAILED(prepare_creation(plan, creation));
    if (limit_command_line && creation.command_line.size() + 1 > create_process_line_limit) {
        return error_from(command_line_too_long);
    }
    return create_child(creation, log);
}

Result<std::uint32_t> wait_child(const ChildProcess& child)
{
    if (system_calls.WaitForSingleObject(child.process.get(), INFINITE) != WAIT_OBJECT_0) {
        return last_error();
    }
    DWORD code = 0;
    if (!system_calls.GetExitCodeProcess(child.process.get(), &code)) return last_error();
    return code;
}

void release_child(ChildProcess& child)
{
    child.process.reset();
    child.main_thread.reset();
}

}  // namespace tovarn
