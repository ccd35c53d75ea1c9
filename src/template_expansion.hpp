#pragma once

// Templates: the release inputs that name a place at run time (runtime options, user
// options files, the working folder) are text with tokens in it.
//
//   {app}        the launcher's folder, as the class path writes it: `{app}` alone is the
//                folder (a drive root stays `E:\`), and a `\` or `/` right after `{app}`
//                is the separator the class path puts after the folder, so that
//                `{app}\lib\*` is the class path itself (`E:\lib\*` at a drive root, never
//                `E:\\lib\*`)
//   {env:NAME}   the value of the launcher's environment variable NAME
//   {{  }}       one literal brace
//
// A template whose variable is not set, or set to nothing, is unresolved; so is one whose
// launcher folder is empty. The configure step lets no other use of a brace through (an
// unknown token, a lone brace, an empty name or one holding `=` or `{`); should one reach
// the expansion, the template is unresolved as well.
//
// The expansion works on UTF-16 units and keeps them all: the folder's and the variables'
// units are copied, unpaired surrogates included. A caller that needs text converts the
// result, as the class path is converted.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/function_ref.hpp"
#include "platform/native_path.hpp"

namespace tovarn {

// The value of one of the launcher's environment variables; none when it is not set.
using VariableLookup = FunctionRef<std::optional<std::u16string>(std::u16string_view name)>;

// The template with every token replaced, or none when it is unresolved. `variable` is
// asked once for each {env:NAME} token, left to right, until one is unresolved.
[[nodiscard]] std::optional<std::u16string> expand_template(std::u16string_view text,
                                                            const NativePath& launcher_folder,
                                                            VariableLookup variable);

// A template of a path that the launcher tests or hands to Windows (an options file, the
// working folder, the log): its expansion when that is an absolute path (is_absolute_path).
// A relative one would be read against the launcher's current folder by the launcher and
// against the working folder by the runtime, and the two need not be the same; it counts as
// unresolved. The configure step holds the templates it accepts to the same rule
// (tovarn_check_path_template, cmake/input_rules.cmake).
[[nodiscard]] inline std::optional<NativePath> expand_path_template(
    std::u16string_view text, const NativePath& launcher_folder, VariableLookup variable)
{
    std::optional<std::u16string> units = expand_template(text, launcher_folder, variable);
    if (!units || !is_absolute_path(*units)) return std::nullopt;
    return NativePath{std::move(*units)};
}

}  // namespace tovarn
