#pragma once

// What the runtime's command line and working folder hold by the settings this build was
// configured with (release_settings, the value the launcher itself is built with), so that
// the same end-to-end tests check a build with any main class, runtime options, options
// files, working folder and forwarding.
//
// The templates are expanded here by plain substitution, not by the launcher's code: for
// the folders these tests use (none ends in a separator other than a drive root's), {app}
// is the folder as the test wrote it, {env:NAME} the value the test put into the launcher's
// environment.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>
#include <shellapi.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/command_line.hpp"
#include "platform/native_path.hpp"
#include "release_settings.hpp"

namespace tovarn::e2e::expected {

// UTF-16 units as the tests' wide strings hold them, and back.
inline std::wstring wide(std::u16string_view text) { return {text.begin(), text.end()}; }
inline std::u16string units(std::wstring_view text) { return {text.begin(), text.end()}; }

inline const std::wstring main_class = wide(release_settings.main_class);

// Whether this build passes the launcher's arguments on.
inline bool forwards() { return release_settings.forwarded_arguments != nullptr; }

// The runtime's program file in jre\bin: javaw.exe, or java.exe for the console launcher.
inline const std::wstring program_file_name = wide(release_settings.program_file_name);

// Whether the launcher itself refuses a command line longer than CreateProcessW takes.
inline bool limits_command_line() { return release_settings.limit_command_line; }

// Whether this is the console launcher, which shares its console and streams with java.exe.
inline bool console() { return release_settings.console_control != nullptr; }

// The launcher's exit status after a runtime that ended with `runtime_code`.
inline DWORD launcher_status(DWORD runtime_code)
{
    return release_settings.exit_status == ExitStatus::Runtime ? runtime_code : 0;
}

// What a launch gives the release's templates: the launcher's folder, and the environment
// block's entries that the test started it with.
struct Surroundings {
    std::wstring folder;
    std::vector<std::wstring> environment;
};

// The value of a variable in the entries, its name compared as Windows compares it (Wine's
// own additions are never named by a release's template).
inline std::optional<std::wstring> variable(const Surroundings& around, std::wstring_view name)
{
    for (const std::wstring& entry : around.environment) {
        const std::size_t eq = entry.find(L'=', 1);
        if (eq == std::wstring::npos) continue;
        if (CompareStringOrdinal(entry.data(), static_cast<int>(eq), name.data(),
                                 static_cast<int>(name.size()), TRUE) == CSTR_EQUAL) {
            return entry.substr(eq + 1);
        }
    }
    return std::nullopt;
}

// The template with its tokens replaced; nothing when a variable is undefined or empty.
inline std::optional<std::wstring> expand(std::u16string_view text, const Surroundings& around)
{
    const std::wstring source = wide(text);
    const std::wstring folder_before_name =
        around.folder.ends_with(L'\\') ? around.folder : around.folder + L'\\';
    std::wstring out;
    for (std::size_t at = 0; at < source.size();) {
        const std::wstring_view rest = std::wstring_view(source).substr(at);
        if (rest.starts_with(L"{{") || rest.starts_with(L"}}")) {
            out += rest[0];
            at += 2;
        } else if (rest.starts_with(L"{app}\\")) {
            out += folder_before_name;
            at += 6;
        } else if (rest.starts_with(L"{app}")) {
            out += around.folder;
            at += 5;
        } else if (rest.starts_with(L"{env:")) {
            const std::size_t close = rest.find(L'}');
            const std::optional<std::wstring> value = variable(around, rest.substr(5, close - 5));
            if (!value || value->empty()) return std::nullopt;
            out += *value;
            at += close + 1;
        } else {
            out += rest[0];
            ++at;
        }
    }
    return out;
}

// Absolute by the launcher's one rule, which the shared table of cases holds it to
// (tests/rules/absolute_paths.inc).
inline bool is_absolute(const std::wstring& path) { return is_absolute_path(units(path)); }

inline bool is_file(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The runtime options that are resolved, then @<path> for each options file that names a
// file now: everything before the class path.
inline std::vector<std::wstring> runtime_options(const Surroundings& around)
{
    std::vector<std::wstring> options;
    for (std::u16string_view option : release_settings.runtime_options) {
        if (std::optional<std::wstring> text = expand(option, around)) options.push_back(*text);
    }
    for (std::u16string_view file : release_settings.user_options_files) {
        const std::optional<std::wstring> path = expand(file, around);
        if (path && is_absolute(*path) && is_file(*path)) options.push_back(L"@" + *path);
    }
    return options;
}

// The same as the command line writes them (quoted where they hold a blank), each followed
// by one space: empty when there are none.
inline std::wstring runtime_options_text(const Surroundings& around)
{
    std::u16string text;
    for (const std::wstring& option : runtime_options(around)) {
        // The configure step lets no NUL into an option, so appending cannot fail.
        if (append_argument(text, units(option))) text += u' ';
    }
    return wide(text);
}

// The arguments after the program, as the runtime splits them back: the options, "-cp",
// the class path, the main class, then what the launcher passed on.
inline std::vector<std::wstring> runtime_arguments(const Surroundings& around,
                                                   const std::wstring& class_path,
                                                   const std::vector<std::wstring>& forwarded = {})
{
    std::vector<std::wstring> arguments = runtime_options(around);
    arguments.insert(arguments.end(), {L"-cp", class_path, main_class});
    arguments.insert(arguments.end(), forwarded.begin(), forwarded.end());
    return arguments;
}

// ---------------------------------------------------------------------------------------
// Short paths: with them, the runtime gets the launcher's folder in its short form wherever
// it could not read the folder itself (in its ANSI code page, or because of a `;`). The tests
// work that out with the system's own calls.

// Whether the runtime gets these units as they are: each character has an exact form in this
// system's ANSI code page, best fit aside, and none is a `;`.
inline bool runtime_reads(std::wstring_view text)
{
    if (text.empty()) return true;
    if (text.find(L';') != std::wstring_view::npos) return false;
    BOOL used_default = FALSE;
    const int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                                          nullptr, 0, nullptr, &used_default);
    return bytes > 0 && !used_default;
}

// The short form of an existing path; empty when the system gives none.
inline std::wstring short_form(const std::wstring& path)
{
    std::wstring buffer(32768, L'\0');
    const DWORD n = GetShortPathNameW(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    buffer.resize(n < buffer.size() ? n : 0);
    return buffer;
}

// The launcher's folder as the runtime gets it by this build's settings.
inline std::wstring runtime_folder(const std::wstring& folder)
{
    if (!release_settings.short_paths || runtime_reads(folder)) return folder;
    const std::wstring readable = short_form(folder);
    return !readable.empty() && runtime_reads(readable) ? readable : folder;
}

// Each token with the launcher's folder, wherever it holds it, in the form the runtime gets.
inline std::vector<std::wstring> in_runtime_folder(std::vector<std::wstring> tokens, const std::wstring& folder)
{
    const std::wstring readable = runtime_folder(folder);
    if (readable == folder) return tokens;
    for (std::wstring& token : tokens) {
        for (std::size_t at = token.find(folder); at != std::wstring::npos;
             at = token.find(folder, at + readable.size())) {
            token.replace(at, folder.size(), readable);
        }
    }
    return tokens;
}

// The same for a whole command line, quoted again as the launcher quotes it: a short form
// holds no blank, so an argument that needed quotes for the folder may need none.
inline std::wstring in_runtime_folder(const std::wstring& line, const std::wstring& folder)
{
    if (runtime_folder(folder) == folder) return line;
    int count = 0;
    LPWSTR* split = CommandLineToArgvW(line.c_str(), &count);
    if (split == nullptr || count == 0) return L"<CommandLineToArgvW failed>";
    const std::vector<std::wstring> tokens = in_runtime_folder(std::vector<std::wstring>(split, split + count), folder);
    LocalFree(split);
    std::vector<std::u16string> arguments;
    for (std::size_t i = 1; i < tokens.size(); ++i) arguments.push_back(units(tokens[i]));
    const Result<std::u16string> rebuilt = build_command_line(units(tokens[0]), arguments);
    return rebuilt ? wide(*rebuilt) : L"<refused>";
}

// The runtime's own path as it reports it (GetModuleFileNameW): the program in the form it
// was started with, as Windows documents it; Wine reports a program started from its short
// form by its long form.
inline std::wstring module_path(const std::wstring& program, const std::wstring& folder)
{
    const bool under_wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return under_wine ? program : in_runtime_folder(std::vector<std::wstring>{program}, folder).front();
}

// ---------------------------------------------------------------------------------------

// The folder the runtime starts in: the release's working folder when it gives an absolute
// path, otherwise the one the launcher was started in.
inline std::wstring working_folder(const Surroundings& around, const std::wstring& inherited)
{
    if (release_settings.working_folder.empty()) return inherited;
    const std::optional<std::wstring> folder = expand(release_settings.working_folder, around);
    return folder && is_absolute(*folder) ? *folder : inherited;
}

}  // namespace tovarn::e2e::expected
