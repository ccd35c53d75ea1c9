/*
 * Turns a Windows or Winsock error code into a category, and a category into a short name or a
 * descriptive phrase. A code is looked up in a constant table that sends several codes to one
 * category; the category's numeric value then indexes two text tables built at compile time. Code
 * 5, for example, gives PermissionDenied, whose texts are "PermissionDenied" and "permission
 * denied". Both text lists must follow the enumeration's order, since nothing but the position
 * ties a text to its category. Codes and categories outside the tables end at Uncategorized, so a
 * lookup has no failure result.
 */
#include "base/failure.hpp"

#include <array>
#include <cstddef>

namespace tovarn {

namespace {

// Texts indexed by the enumeration's value, packed at compile time into one character
// array and a table of end offsets: a table of string views would cost 16 bytes of
// pointers per text in the executable.
template <std::size_t Count, std::size_t Size>
struct PackedTexts {
    // Holds the texts end to end with no terminators between them, so a text can be found only
    // through its end offset.
    std::array<char, Size> text{};
    std::array<std::uint16_t, Count> ends{};

    // A text starts where the previous one ends. With "NotFound" (8 characters) and
    // "PermissionDenied" (16) in front, ends begins 8, 24, so index 1 gives begin 8 and length 16.
    // The index must be below Count, as it is not checked here. The view points into this object
    // and is not null-terminated.
    [[nodiscard]] constexpr std::string_view operator[](std::size_t index) const
    {
        const std::size_t begin = index == 0 ? 0 : ends[index - 1];
        return {text.data() + begin, ends[index] - begin};
    }
};

// Kept apart from pack because the sum has to be known first: it becomes a template argument that
// fixes the size of the character array.
template <std::size_t Count>
constexpr std::size_t packed_size(const std::array<std::string_view, Count>& texts)
{
    std::size_t size = 0;
    for (std::string_view t : texts) size += t.size();
    return size;
}

// Size comes first so that a caller can state it and leave Count to be deduced from the argument.
template <std::size_t Size, std::size_t Count>
constexpr PackedTexts<Count, Size> pack(const std::array<std::string_view, Count>& texts)
{
    // The last end offset equals the total length, so this bound keeps the narrowing cast below
    // from losing bits.
    static_assert(Size <= 0xFFFF);
    PackedTexts<Count, Size> packed;
    std::size_t at = 0;
    for (std::size_t i = 0; i < Count; ++i) {
        for (char c : texts[i]) packed.text[at++] = c;
        // Stored after the text is copied, so it is one past the text's last character; an empty
        // text would repeat the previous offset.
        packed.ends[i] = static_cast<std::uint16_t>(at);
    }
    return packed;
}

// The order is the enumeration's.
constexpr std::array<std::string_view, error_category_count> category_name_list{
    "NotFound",
    "PermissionDenied",
    "ConnectionRefused",
    "ConnectionReset",
    "HostUnreachable",
    "NetworkUnreachable",
    "ConnectionAborted",
    "NotConnected",
    "AddrInUse",
    "AddrNotAvailable",
    "NetworkDown",
    "BrokenPipe",
    "AlreadyExists",
    "WouldBlock",
    "NotADirectory",
    "IsADirectory",
    "DirectoryNotEmpty",
    "ReadOnlyFilesystem",
    "FilesystemLoop",
    "StaleNetworkFileHandle",
    "InvalidInput",
    "InvalidData",
    "TimedOut",
    "WriteZero",
    "StorageFull",
    "NotSeekable",
    "QuotaExceeded",
    "FileTooLarge",
    "ResourceBusy",
    "ExecutableFileBusy",
    "Deadlock",
    "CrossesDevices",
    "TooManyLinks",
    "InvalidFilename",
    "ArgumentListTooLong",
    "Interrupted",
    "Unsupported",
    "UnexpectedEof",
    "OutOfMemory",
    "InProgress",
    "Other",
    "Uncategorized",
};

// Ties the count that sizes both lists to the last enumerator. It also lets the lookups use the
// last index as Uncategorized.
static_assert(static_cast<int>(ErrorCategory::Uncategorized) + 1 == error_category_count);

// Same order; lower case and without a full stop, so that they read inside a sentence.
constexpr std::array<std::string_view, error_category_count> category_description_list{
    "entity not found",
    "permission denied",
    "connection refused",
    "connection reset",
    "host unreachable",
    "network unreachable",
    "connection aborted",
    "not connected",
    "address in use",
    "address not available",
    "network down",
    "broken pipe",
    "entity already exists",
    "operation would block",
    "not a directory",
    "is a directory",
    "directory not empty",
    "read-only filesystem",
    "filesystem loop",
    "stale network file handle",
    "invalid input parameter",
    "invalid data",
    "timed out",
    "write zero",
    "no storage space",
    "seek on unseekable file",
    "quota exceeded",
    "file too large",
    "resource busy",
    "executable file busy",
    "deadlock",
    "cross-device link or rename",
    "too many links",
    "invalid filename",
    "argument list too long",
    "operation interrupted",
    "unsupported",
    "unexpected end of file",
    "out of memory",
    "operation in progress",
    "other error",
    "uncategorized error",
};

// The list is passed twice: once to compute the size as a constant, once to be packed.
constexpr auto category_names = pack<packed_size(category_name_list)>(category_name_list);
constexpr auto category_descriptions =
    pack<packed_size(category_description_list)>(category_description_list);

// The first and last texts are checked because a list with too few entries still compiles, its
// tail filled with empty views; the last comparison then fails. The order in between is not
// compared.
static_assert(category_names[0] == "NotFound");
static_assert(category_names[error_category_count - 1] == "Uncategorized");
static_assert(category_descriptions[error_category_count - 1] == "uncategorized error");

// Every listed code is positive and below 65536, so it fits 16 bits.
struct CodeCategory {
    // A larger code added to the table would be a narrowing error in the braces, so it cannot be
    // cut short unnoticed.
    std::uint16_t code;
    ErrorCategory category;
};

// Windows and Winsock error codes that have a category of their own.
constexpr CodeCategory code_categories[] = {
    {2, ErrorCategory::NotFound},
    {3, ErrorCategory::NotFound},
    {15, ErrorCategory::NotFound},
    {53, ErrorCategory::NotFound},
    {67, ErrorCategory::NotFound},
    {5, ErrorCategory::PermissionDenied},
    {10013, ErrorCategory::PermissionDenied},
    {10061, ErrorCategory::ConnectionRefused},
    {10054, ErrorCategory::ConnectionReset},
    {1232, ErrorCategory::HostUnreachable},
    {10065, ErrorCategory::HostUnreachable},
    {1231, ErrorCategory::NetworkUnreachable},
    {10051, ErrorCategory::NetworkUnreachable},
    {10053, ErrorCategory::ConnectionAborted},
    {10057, ErrorCategory::NotConnected},
    {10048, ErrorCategory::AddrInUse},
    {10049, ErrorCategory::AddrNotAvailable},
    {10050, ErrorCategory::NetworkDown},
    {109, ErrorCategory::BrokenPipe},
    {232, ErrorCategory::BrokenPipe},
    {80, ErrorCategory::AlreadyExists},
    {183, ErrorCategory::AlreadyExists},
    {10035, ErrorCategory::WouldBlock},
    {267, ErrorCategory::NotADirectory},
    {336, ErrorCategory::IsADirectory},
    {145, ErrorCategory::DirectoryNotEmpty},
    {19, ErrorCategory::ReadOnlyFilesystem},
    {1921, ErrorCategory::FilesystemLoop},
    {87, ErrorCategory::InvalidInput},
    {10022, ErrorCategory::InvalidInput},
    {121, ErrorCategory::TimedOut},
    {258, ErrorCategory::TimedOut},
    {594, ErrorCategory::TimedOut},
    {995, ErrorCategory::TimedOut},
    {1053, ErrorCategory::TimedOut},
    {1121, ErrorCategory::TimedOut},
    {1460, ErrorCategory::TimedOut},
    {5910, ErrorCategory::TimedOut},
    {7012, ErrorCategory::TimedOut},
    {7040, ErrorCategory::TimedOut},
    {8014, ErrorCategory::TimedOut},
    {8226, ErrorCategory::TimedOut},
    {9705, ErrorCategory::TimedOut},
    {10060, ErrorCategory::TimedOut},
    {13805, ErrorCategory::TimedOut},
    {15402, ErrorCategory::TimedOut},
    {15403, ErrorCategory::TimedOut},
    {39, ErrorCategory::StorageFull},
    {112, ErrorCategory::StorageFull},
    {132, ErrorCategory::NotSeekable},
    {1295, ErrorCategory::QuotaExceeded},
    {10069, ErrorCategory::QuotaExceeded},
    {223, ErrorCategory::FileTooLarge},
    {170, ErrorCategory::ResourceBusy},
    {1131, ErrorCategory::Deadlock},
    {17, ErrorCategory::CrossesDevices},
    {1142, ErrorCategory::TooManyLinks},
    {123, ErrorCategory::InvalidFilename},
    {161, ErrorCategory::InvalidFilename},
    {206, ErrorCategory::InvalidFilename},
    {120, ErrorCategory::Unsupported},
    {8, ErrorCategory::OutOfMemory},
    {14, ErrorCategory::OutOfMemory},
};

}  // namespace

std::string_view category_name(ErrorCategory category)
{
    // A value outside the enumeration, including a negative one, which becomes huge as size_t,
    // falls back to the last text. The returned view refers to static storage and stays valid.
    const auto index = static_cast<std::size_t>(category);
    return category_names[index < error_category_count ? index : error_category_count - 1];
}

std::string_view category_description(ErrorCategory category)
{
    const auto index = static_cast<std::size_t>(category);
    return category_descriptions[index < error_category_count ? index
                                                              : error_category_count - 1];
}

ErrorCategory error_category(std::int32_t code)
{
    // A linear scan of 63 entries: called once per report, not worth a sorted table.
    for (const auto& entry : code_categories) {
        // The table's code is widened rather than the argument narrowed: cut to 16 bits, 65538
        // would pass for 2. Negative arguments therefore match no entry.
        if (static_cast<std::int32_t>(entry.code) == code) {
            return entry.category;
        }
    }
    // Reached by every code not listed, zero included.
    return ErrorCategory::Uncategorized;
}

}  // namespace tovarn
