#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/failure.hpp"

namespace tovarn {

// A path exactly as Windows gives it: 16-bit code units, length in units, no stored
// terminator. It need not be valid UTF-16: unpaired surrogates stay as they are.
struct NativePath {
    std::u16string units;

    bool operator==(const NativePath&) const = default;
};

// The kinds of path prefix, in the order in which they are recognised.
enum class PathPrefixKind {
    VerbatimUnc,    // \\?\UNC\server\share
    VerbatimDrive,  // \\?\C:
    Verbatim,       // \\?\name
    Device,         // \\.\name
    Unc,            // \\server\share
    Drive,          // C:
};

struct PathPrefix {
    PathPrefixKind kind;
    std::size_t length;  // units of the path that the prefix covers
};

[[nodiscard]] bool is_verbatim(PathPrefixKind kind);

// The prefix at the start of a path, if it has one.
[[nodiscard]] std::optional<PathPrefix> parse_prefix(std::u16string_view path);

// The folder that contains the path's last component; none when the path has no
// component to strip (empty, a prefix alone, a root alone, a prefix with its root).
[[nodiscard]] std::optional<NativePath> parent_folder(const NativePath& path);

// Whether the path names the same place whatever the current folder and drive: a drive
// with its root (C:\), a UNC share, or a verbatim or device path. A drive alone (C:x) or a
// root alone (\x) depends on them.
[[nodiscard]] bool is_absolute_path(std::u16string_view path);

// The base with one component appended, a single backslash between them when needed.
[[nodiscard]] NativePath join_path(const NativePath& base, std::u16string_view component);

// The path's units for Windows; c_str() is the terminated form. Fails with
// nul_in_winapi_string for a path holding a NUL unit, before any Win32 call.
[[nodiscard]] Result<std::u16string> to_wide_terminated(const NativePath& path);

// The path as Unicode text: every unpaired surrogate becomes U+FFFD, everything else
// stays. Taking the path by value lets a caller that no longer needs it avoid a copy.
[[nodiscard]] std::u16string to_lossy_text(NativePath path);

}  // namespace tovarn
