#pragma once

// The file in which the stand-in runtime records what it received, shared by the
// stand-in (which writes and prints it) and the end-to-end tests (which read it).
//
// A record is a sequence of fields: a 4-byte ASCII tag, the payload length in bytes as
// a 32-bit little-endian number, the payload. Texts are stored as raw UTF-16LE units,
// so nothing that Windows handed over is lost or re-encoded on the way.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovarn::e2e {

// Files beside the stand-in runtime.
inline constexpr wchar_t record_file_name[] = L"record.bin";
inline constexpr wchar_t control_file_name[] = L"control.txt";
// One line for each start, the process id of the program that started it, in decimal.
inline constexpr wchar_t runs_file_name[] = L"runs.txt";

// What the stand-in writes with write=pattern, in two writes to each stream, taking turns:
// every byte value, a CR LF, a lone LF, a ^Z, UTF-8 beyond ASCII, and no line end at the end.
inline std::string pattern_part(bool error_stream, int part)
{
    std::string bytes;
    if (part == 0) {
        if (error_stream) bytes = "E1\r\n";
        for (int value = 0; value < 256; ++value) {
            bytes.push_back(static_cast<char>(error_stream ? 255 - value : value));
        }
    } else {
        bytes = error_stream ? "\x1a\r\nbłąd, no line end" : "Zażółć\r\nLF only\n\x1a after ^Z, no line end";
    }
    return bytes;
}
inline std::string output_pattern(bool error_stream) { return pattern_part(error_stream, 0) + pattern_part(error_stream, 1); }

// The variable whose value the stand-in reads as control lines after control.txt, each
// separated by a ;, so that two launches of one folder can behave apart.
inline constexpr wchar_t control_variable[] = L"TOVARN_STAND_IN_CONTROL";

// The line that the stand-in's "write" step writes as its line number `index` (counted from
// 0 for each stand-in), with the launch's tag: the even ones to standard output, with a
// carriage return before their line feed, the odd ones to standard error, UTF-8 both.
inline std::string stand_in_output_line(std::string_view tag, unsigned index)
{
    std::string line(tag);
    line += index % 2 == 0 ? " out " : " err ";
    line += std::to_string(index);
    line += index % 2 == 0 ? ": za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87\r\n" : ": g\xc4\x99\xc5\x9bl\xc4\x85\n";
    return line;
}

// Field tags.
inline constexpr char tag_command_line[] = "CMDL";   // GetCommandLineW, without terminator
inline constexpr char tag_environment[] = "ENVB";    // the whole block, final NUL pair included
inline constexpr char tag_current_dir[] = "CWD_";    // GetCurrentDirectoryW
inline constexpr char tag_module_path[] = "SELF";    // GetModuleFileNameW(NULL)
inline constexpr char tag_process_id[] = "PID_";     // 4 bytes
inline constexpr char tag_stdin[] = "STDI";          // description of a standard handle
inline constexpr char tag_stdout[] = "STDO";
inline constexpr char tag_stderr[] = "STDE";
inline constexpr char tag_stdin_line[] = "LINE";     // bytes read from standard input
inline constexpr char tag_console[] = "CONS";        // ids of the processes on its console, 4 bytes each

struct Field {
    std::string tag;
    std::string payload;  // raw bytes
};

inline void append_field(std::string& record, std::string_view tag, std::string_view payload)
{
    record.append(tag.substr(0, 4));
    const auto size = static_cast<std::uint32_t>(payload.size());
    for (int shift = 0; shift < 32; shift += 8) {
        record.push_back(static_cast<char>((size >> shift) & 0xFF));
    }
    record.append(payload);
}

inline void append_field(std::string& record, std::string_view tag, std::wstring_view text)
{
    static_assert(sizeof(wchar_t) == 2);
    append_field(record, tag,
                 std::string_view(reinterpret_cast<const char*>(text.data()), text.size() * 2));
}

// The fields of a record, or nothing when the bytes are not a well-formed record.
inline std::optional<std::vector<Field>> parse_record(std::string_view bytes)
{
    std::vector<Field> fields;
    while (!bytes.empty()) {
        if (bytes.size() < 8) return std::nullopt;
        std::uint32_t size = 0;
        for (int i = 0; i < 4; ++i) {
            size |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[4 + i])) << (8 * i);
        }
        if (bytes.size() - 8 < size) return std::nullopt;
        fields.push_back({std::string(bytes.substr(0, 4)), std::string(bytes.substr(8, size))});
        bytes.remove_prefix(8 + size);
    }
    return fields;
}

inline const Field* find_field(const std::vector<Field>& fields, std::string_view tag)
{
    for (const Field& field : fields) {
        if (field.tag == tag) return &field;
    }
    return nullptr;
}

inline std::wstring as_wide(std::string_view payload)
{
    std::wstring text(payload.size() / 2, L'\0');
    std::memcpy(text.data(), payload.data(), text.size() * 2);
    return text;
}

// How a standard handle is described in the record: "none" for NULL, "invalid" for
// INVALID_HANDLE_VALUE, otherwise "console" for a console's buffer or the file type ("disk",
// "char", "pipe", "remote", "unknown"), a colon and the object's name as the system gives it.
inline constexpr wchar_t handle_none[] = L"none";
inline constexpr wchar_t handle_invalid[] = L"invalid";

// Whether a handle description names the null device: Windows calls it \Device\Null,
// Wine shows the Unix /dev/null behind its Z: drive.
inline bool names_null_device(std::wstring_view description)
{
    const std::wstring_view names[] = {L"char:\\Device\\Null", L"char:\\??\\Z:\\dev\\null"};
    for (std::wstring_view name : names) {
        if (description.size() == name.size()) {
            bool same = true;
            for (std::size_t i = 0; i < name.size() && same; ++i) {
                wchar_t a = description[i], b = name[i];
                if (a >= L'A' && a <= L'Z') a = static_cast<wchar_t>(a - L'A' + L'a');
                if (b >= L'A' && b <= L'Z') b = static_cast<wchar_t>(b - L'A' + L'a');
                same = a == b;
            }
            if (same) return true;
        }
    }
    return false;
}

}  // namespace tovarn::e2e
