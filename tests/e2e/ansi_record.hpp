#pragma once

// The record of the ANSI stand-in runtime (ansi_runtime.cpp), shared by the stand-in and the
// tests that read it: one line for each item, its kind, a tab and its text, and for a path
// a tab and whether it exists.

#include <string>
#include <string_view>
#include <vector>

namespace tovarn::e2e::ansi {

// The variable that names the record's file; an ASCII path, which any code page reads.
inline constexpr char record_variable[] = "TOVARN_ANSI_RECORD";

inline constexpr char kind_command_line[] = "command-line";
inline constexpr char kind_module[] = "module";  // GetModuleFileNameA
inline constexpr char kind_program[] = "program";  // the first argument
inline constexpr char kind_java_home[] = "JAVA_HOME";
inline constexpr char kind_current_folder[] = "current-folder";
inline constexpr char kind_class_path[] = "class-path";  // an entry of it
inline constexpr char kind_property[] = "property";      // an entry of a -D value
inline constexpr char kind_splash[] = "splash";
inline constexpr char kind_options_file[] = "options-file";
inline constexpr char kind_document[] = "document";

inline constexpr char exists_mark[] = "exists";
inline constexpr char missing_mark[] = "missing";

struct Item {
    std::string kind;
    std::string text;  // ANSI bytes, as the stand-in got them
    bool is_path = false;
    bool exists = false;
};

// The items of a record, in order.
inline std::vector<Item> parse_items(std::string_view record)
{
    std::vector<Item> items;
    while (!record.empty()) {
        const std::size_t end = record.find('\n');
        std::string_view line = record.substr(0, end);
        record.remove_prefix(end == std::string_view::npos ? record.size() : end + 1);
        Item item;
        const std::size_t tab = line.find('\t');
        item.kind = std::string(line.substr(0, tab));
        line.remove_prefix(tab == std::string_view::npos ? line.size() : tab + 1);
        // The command line may hold tabs of its own; a path holds none.
        const std::size_t mark = line.rfind('\t');
        if (item.kind != kind_command_line && mark != std::string_view::npos) {
            item.is_path = true;
            item.exists = line.substr(mark + 1) == exists_mark;
            line = line.substr(0, mark);
        }
        item.text = std::string(line);
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace tovarn::e2e::ansi
