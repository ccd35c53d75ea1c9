#pragma once

// Paths in a form the runtime can read. The runtime's own launcher (javaw.exe, java.exe)
// reads its command line, its own path and its environment in the system's ANSI code page,
// not in UTF-16: a letter that code page lacks arrives as `?` or as a best-fit look-alike
// (`Łukasz` as `Lukasz`, which may be another folder), and a `;` splits the class path or
// any other path list in two. A short (8.3) name is plain ASCII without a `;`, so it reaches
// the runtime intact. The system's answers are parameters: the Win32 edge
// (readable_path_win32.hpp) gives them in the launcher, a table in a test.

#include <optional>
#include <string>
#include <string_view>

#include "base/function_ref.hpp"
#include "platform/native_path.hpp"

namespace tovarn {

// What giving the runtime readable paths asks of the system.
struct ReadablePathQueries {
    // Whether the ANSI code page of the running system has an exact form for every character
    // of the units; a best-fit look-alike is no exact form, and neither is an unpaired
    // surrogate.
    FunctionRef<bool(std::u16string_view units)> ansi_exact;
    // The path's short form, as the file system gives it; none when it gives none.
    FunctionRef<std::optional<NativePath>(const NativePath& path)> short_form;
    // Whether an entry, a file or a folder, exists at the path.
    FunctionRef<bool(const NativePath& path)> exists;
};

// The runtime's path lists (-cp, java.library.path) are split at this unit.
inline constexpr char16_t path_list_separator = u';';

// The form of an existing path to give the runtime: the path itself when it reaches the
// runtime intact (every character has an exact ANSI form and none is a `;`), else its short
// form when that does; none when neither does (short names turned off on its volume, or a
// folder on the way that cannot be read), and the path must go as it is.
[[nodiscard]] std::optional<NativePath> runtime_readable_form(const NativePath& path,
                                                              const ReadablePathQueries& system);

// The launcher's path with its folder in the form the runtime reads, for the plan, which
// composes from that folder every path it hands the runtime. None when the folder has no
// readable form. A path without a folder stays as it is, for the plan to refuse.
[[nodiscard]] std::optional<NativePath> with_readable_folder(const NativePath& executable_path,
                                                             const ReadablePathQueries& system);

// A forwarded argument as the runtime is to get it: an absolute path to an existing file or
// folder (a document opened through a file association) is put in its readable form; every
// other argument stays as it is. False when the argument is such a path but has no readable
// form, and stays as it is.
[[nodiscard]] bool give_readable_form(std::u16string& argument, const ReadablePathQueries& system);

// The line of the runtime's log, in the style of its run markers and ended with a line feed,
// that names a path the runtime is given as it is although it may not read it.
[[nodiscard]] std::string unreadable_path_line(const NativePath& path);

}  // namespace tovarn
