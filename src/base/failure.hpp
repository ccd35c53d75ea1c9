#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string_view>
#include <variant>

namespace tovarn {

// What kind of failure a failure value is. The names are printed exactly as spelled.
enum class ErrorCategory : std::uint8_t {
    NotFound,
    PermissionDenied,
    ConnectionRefused,
    ConnectionReset,
    HostUnreachable,
    NetworkUnreachable,
    ConnectionAborted,
    NotConnected,
    AddrInUse,
    AddrNotAvailable,
    NetworkDown,
    BrokenPipe,
    AlreadyExists,
    WouldBlock,
    NotADirectory,
    IsADirectory,
    DirectoryNotEmpty,
    ReadOnlyFilesystem,
    FilesystemLoop,
    StaleNetworkFileHandle,
    InvalidInput,
    InvalidData,
    TimedOut,
    WriteZero,
    StorageFull,
    NotSeekable,
    QuotaExceeded,
    FileTooLarge,
    ResourceBusy,
    ExecutableFileBusy,
    Deadlock,
    CrossesDevices,
    TooManyLinks,
    InvalidFilename,
    ArgumentListTooLong,
    Interrupted,
    Unsupported,
    UnexpectedEof,
    OutOfMemory,
    InProgress,
    Other,
    Uncategorized,
};

inline constexpr int error_category_count = 42;

[[nodiscard]] std::string_view category_name(ErrorCategory category);

// A short English description of a category, such as "entity not found": the plain
// description of a failure that is a category alone.
[[nodiscard]] std::string_view category_description(ErrorCategory category);

// The category of a Windows error code; every code not listed is Uncategorized.
[[nodiscard]] ErrorCategory error_category(std::int32_t code);

// A Windows error code as GetLastError gave it, held signed: codes at or above
// 0x80000000 are negative.
struct SystemError {
    std::int32_t code;
};

// A category with a fixed English text of static storage.
struct FixedMessageFailure {
    ErrorCategory category;
    std::string_view text;
};

// The two forms below complete the family; no operation of the launcher produces them.
struct CategoryFailure {
    ErrorCategory category;
};

struct Failure;

struct WrappedFailure {
    ErrorCategory category;
    std::shared_ptr<const Failure> inner;
};

// A failure value: what a failed operation hands back to its caller.
struct Failure {
    std::variant<SystemError, FixedMessageFailure, CategoryFailure, WrappedFailure> form;

    Failure(SystemError error) : form(error) {}                   // NOLINT: implicit by design
    Failure(FixedMessageFailure failure) : form(failure) {}       // NOLINT
    Failure(CategoryFailure failure) : form(failure) {}           // NOLINT
    Failure(WrappedFailure failure) : form(std::move(failure)) {}  // NOLINT
};

template <class T>
using Result = std::expected<T, Failure>;

[[nodiscard]] inline std::unexpected<Failure> system_failure(std::int32_t code)
{
    return std::unexpected(Failure(SystemError{code}));
}

[[nodiscard]] inline std::unexpected<Failure> fixed_failure(FixedMessageFailure failure)
{
    return std::unexpected(Failure(failure));
}

// The fixed-message failures that the launcher's operations raise.
inline constexpr FixedMessageFailure nul_in_provided_data{ErrorCategory::InvalidInput,
                                                          "nul byte found in provided data"};
inline constexpr FixedMessageFailure nul_in_winapi_string{
    ErrorCategory::InvalidInput, "strings passed to WinAPI cannot contain NULs"};
inline constexpr FixedMessageFailure failed_to_write_whole_buffer{ErrorCategory::WriteZero,
                                                                  "failed to write whole buffer"};

}  // namespace tovarn

// Passing a failure on, in a function that returns a Result. `expression` is a Result:
//
//     TOVARN_TRY(const std::u16string& full, full_path_name(name));
//     TOVARN_TRY(creation.command_line, build_command_line(program, arguments));
//     TOVARN_RETURN_IF_FAILED(append_argument(line, argument));
//
// TOVARN_TRY returns the failure from the calling function, or gives `target` the value:
// a reference binds to it where the result holds it, to the end of the block, and a
// variable or a member takes it by a move. It is more than one statement: it stands in a
// block, never alone after an if. TOVARN_RETURN_IF_FAILED returns the failure and drops
// any value.
#define TOVARN_TRY(target, expression) \
    TOVARN_TRY_WITH(TOVARN_RESULT_NAME(__LINE__), target, expression)
#define TOVARN_RETURN_IF_FAILED(expression)                                        \
    do {                                                                           \
        if (auto&& tovarn_result = (expression); !tovarn_result) {                 \
            return std::unexpected(std::move(tovarn_result.error()));             \
        }                                                                          \
    } while (false)

#define TOVARN_TRY_WITH(result, target, expression)                                \
    auto&& result = (expression);                                                  \
    if (!result) return std::unexpected(std::move(result.error()));                \
    target = std::move(*result)
#define TOVARN_RESULT_NAME(line) TOVARN_RESULT_NAME_JOIN(tovarn_result_, line)
#define TOVARN_RESULT_NAME_JOIN(prefix, line) prefix##line
