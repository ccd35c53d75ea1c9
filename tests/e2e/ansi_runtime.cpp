// A stand-in for the runtime's javaw.exe that reads what it is given as the real one does: in
// the system's ANSI code page. It is built without UNICODE, takes its arguments from the C
// runtime's ANSI argv, its command line from GetCommandLineA, its own path from
// GetModuleFileNameA, JAVA_HOME with getenv, its current folder with GetCurrentDirectoryA,
// and asks GetFileAttributesA whether each path it was given exists: the program, its own
// path, JAVA_HOME, its current folder, each entry of the class path (split at `;`, as the
// runtime splits it, a trailing `*` taken for its folder), the value of each `-D` option that
// holds a `\` (split the same way), the file of `-splash:` and of each `@` argument, and every
// other argument that is an absolute path (a document).
//
// It writes its record, as ANSI text, to the file that the variable TOVARN_ANSI_RECORD names
// (an ASCII path), one line for each item: its kind, a tab, its text, and for a path a tab and
// "exists" or "missing". Then it ends with 0.

#undef UNICODE
#undef _UNICODE
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "ansi_record.hpp"

namespace {

using namespace tovarn::e2e::ansi;

std::string record;

void add(std::string_view kind, std::string_view text)
{
    record.append(kind);
    record += '\t';
    record.append(text);
    record += '\n';
}

void add_path(std::string_view kind, const std::string& path)
{
    const bool found = !path.empty() && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    record.append(kind);
    record += '\t';
    record.append(path);
    record += '\t';
    record.append(found ? exists_mark : missing_mark);
    record += '\n';
}

// Each entry of a path list, as the runtime takes it apart; a wildcard entry names its folder.
void add_path_list(std::string_view kind, std::string_view list)
{
    while (true) {
        const std::size_t end = list.find(';');
        std::string entry(list.substr(0, end));
        if (entry.ends_with("\\*") || entry.ends_with("/*")) entry.resize(entry.size() - 2);
        if (!entry.empty()) add_path(kind, entry);
        if (end == std::string_view::npos) return;
        list.remove_prefix(end + 1);
    }
}

bool is_absolute(std::string_view text)
{
    return (text.size() >= 3 && text[1] == ':' && (text[2] == '\\' || text[2] == '/')) || text.starts_with("\\\\");
}

}  // namespace

int main(int argc, char** argv)
{
    const char* record_path = std::getenv(record_variable);
    if (record_path == nullptr) return 3;

    add(kind_command_line, GetCommandLineA());
    char buffer[MAX_PATH * 4];
    const DWORD own = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    add_path(kind_module, std::string(buffer, own));
    if (argc > 0) add_path(kind_program, argv[0]);
    const char* home = std::getenv("JAVA_HOME");
    add_path(kind_java_home, home != nullptr ? home : "");
    const DWORD current = GetCurrentDirectoryA(sizeof buffer, buffer);
    add_path(kind_current_folder, std::string(buffer, current));

    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if ((argument == "-cp" || argument == "-classpath") && i + 1 < argc) {
            add_path_list(kind_class_path, argv[++i]);
        } else if (argument.starts_with("-D")) {
            const std::size_t equals = argument.find('=');
            if (equals != std::string_view::npos && argument.find('\\', equals) != std::string_view::npos) {
                add_path_list(kind_property, argument.substr(equals + 1));
            }
        } else if (argument.starts_with("-splash:")) {
            add_path(kind_splash, std::string(argument.substr(8)));
        } else if (argument.starts_with("@")) {
            add_path(kind_options_file, std::string(argument.substr(1)));
        } else if (is_absolute(argument)) {
            add_path(kind_document, std::string(argument));
        }
    }

    // Written under another name first, so that a reader never sees half of it.
    const std::string partial = std::string(record_path) + ".partial";
    HANDLE file = CreateFileA(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 4;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
    CloseHandle(file);
    if (!ok || written != record.size()) return 5;
    if (!MoveFileExA(partial.c_str(), record_path, MOVEFILE_REPLACE_EXISTING)) return 6;
    return 0;
}
