#pragma once

// The Win32 edge of readable paths (readable_path.hpp): the ANSI code page's exact forms and
// the short names of the file system. Only a release that gives the runtime short paths
// calls them, and they find what they call in kernel32 at run time: no image imports it.

#include <optional>
#include <string_view>

#include "platform/native_path.hpp"

namespace tovarn {

// Whether the ANSI code page of this system has an exact form for every character of the
// units: WideCharToMultiByte without best-fit mappings uses no default character. A system
// whose ANSI code page is UTF-8 has one for every character, but none for an unpaired
// surrogate. False when the calls cannot be had.
[[nodiscard]] bool ansi_represents_exactly(std::u16string_view units);

// The short form of an existing path, as GetShortPathNameW gives it; none when it fails (the
// entry is not there, a folder on the way cannot be read, a path longer than MAX_PATH) or
// cannot be had. A volume without short names gives the path as it is.
[[nodiscard]] std::optional<NativePath> short_path_form(const NativePath& path);

}  // namespace tovarn
