#include "platform/readable_path.hpp"

#include <algorithm>
#include <utility>

#include "base/unicode.hpp"

namespace tovarn {
namespace {

constexpr std::string_view unreadable_line_start =
    "--- the runtime may not read this path, which has no short form, and gets it as it is: ";
constexpr std::string_view unreadable_line_end = " ---\n";

bool reaches_runtime_intact(std::u16string_view units, const ReadablePathQueries& system)
{
    return units.find(path_list_separator) == std::u16string_view::npos &&
           system.ansi_exact(units);
}

// The short form of a path that does not reach the runtime intact, when that form does. A
// volume without short names gives the long form back, and one whose short names were made
// for some of the path's folders only gives a form that is still not intact.
std::optional<NativePath> intact_short_form(const NativePath& path,
                                            const ReadablePathQueries& system)
{
    std::optional<NativePath> short_path = system.short_form(path);
    if (short_path && reaches_runtime_intact(short_path->units, system)) return short_path;
    return std::nullopt;
}

}  // namespace

std::optional<NativePath> runtime_readable_form(const NativePath& path,
                                                const ReadablePathQueries& system)
{
    if (reaches_runtime_intact(path.units, system)) return path;
    return intact_short_form(path, system);
}

std::optional<NativePath> with_readable_folder(const NativePath& executable_path,
                                               const ReadablePathQueries& system)
{
    const std::optional<NativePath> folder = parent_folder(executable_path);
    if (!folder) return executable_path;
    const std::optional<NativePath> readable = runtime_readable_form(*folder, system);
    if (!readable) return std::nullopt;
    if (*readable == *folder) return executable_path;
    // The folder is a leading part of the path: what follows it, past the separators, is the
    // launcher's own name (and any "." that the folder left out).
    std::u16string_view name = executable_path.units;
    name.remove_prefix(folder->units.size());
    name.remove_prefix(std::min(name.find_first_not_of(u"\\/"), name.size()));
    return join_path(*readable, name);
}

bool give_readable_form(std::u16string& argument, const ReadablePathQueries& system)
{
    if (!is_absolute_path(argument) || reaches_runtime_intact(argument, system)) return true;
    NativePath path{argument};
    // What is not there is no document, and has no short form to give.
    if (!system.exists(path)) return true;
    std::optional<NativePath> readable = intact_short_form(path, system);
    if (!readable) return false;
    argument = std::move(readable->units);
    return true;
}

std::string unreadable_path_line(const NativePath& path)
{
    std::string line(unreadable_line_start);
    for (std::size_t at = 0; at < path.units.size();) {
        const char32_t code_point = next_utf16_code_point(path.units, at);
        append_utf8(line, is_surrogate(code_point) ? replacement_character : code_point);
    }
    line += unreadable_line_end;
    return line;
}

}  // namespace tovarn
