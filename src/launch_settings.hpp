#pragma once

// What a release sets of the launch: one value, given to the run as a parameter. Each
// member's default is the launcher as it is without any release input, so `LaunchSettings{}`
// is that launcher. The release's own value is written by the configure step into one
// generated source (release_settings.hpp declares it); nothing else reads the release
// inputs. A new setting is a new member with its default here.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tovarn {

// The launcher's own arguments, for a release that passes them on after the main class.
using ArgumentSource = std::vector<std::u16string> (*)();

// The class whose main method the runtime runs when the release names no other.
inline constexpr std::u16string_view default_main_class = u"qv.molvex.qv.zavodesktop.Launcher";

struct LaunchSettings {
    // The class whose main method the runtime runs.
    std::u16string_view main_class = default_main_class;

    // The runtime's own options, each one argument, in order, before everything else. Each
    // is a template (template_expansion.hpp); one that is unresolved is left out.
    std::span<const std::u16string_view> runtime_options = {};

    // Where the arguments passed on after the main class come from. None: the launcher's
    // own command line is not read at all. Only a release that passes its arguments on
    // names a source, so only its image refers to the code that reads the command line.
    ArgumentSource forwarded_arguments = nullptr;

    // Options files for the runtime, as templates of their paths. Each that names an
    // existing file (not a folder) is passed, in order, as @<path> after the runtime
    // options; the launcher itself never reads one.
    std::span<const std::u16string_view> user_options_files = {};

    // The folder the runtime starts in, as a template. Empty, or unresolved, or not an
    // absolute path when expanded: the launcher's own current folder, inherited.
    std::u16string_view working_folder = {};
};

}  // namespace tovarn
