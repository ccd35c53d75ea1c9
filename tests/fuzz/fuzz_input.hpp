#pragma once

// How the fuzz targets read their input bytes as UTF-16 code units.
//
// Seed files stay readable text, and the mutator still reaches every unit cheaply:
//   - a byte below 0x80 other than a line feed is that unit (ASCII);
//   - a line feed ends one field and starts the next (targets that take a list);
//   - 0xFF and the two bytes after it are one unit, little-endian (any unit at all);
//   - any other byte from 0x80 stands for one of the units in `special_units`, the ones
//     on which path, quoting and text code most often goes wrong.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace tovarn::fuzz {

inline constexpr std::array<char16_t, 16> special_units = {
    0x0000, // NUL: refused in arguments and environment entries
    0x000A, // line feed (the byte itself separates fields)
    0x0009, // tab: forces quoting
    0x0020, // space
    0xD800, // lowest lead surrogate
    0xDBFF, // highest lead surrogate
    0xDC00, // lowest trail surrogate
    0xDFFF, // highest trail surrogate
    0xD83D, // lead of U+1F600
    0xDE00, // trail of U+1F600
    0xFFFD, // the replacement character itself
    0x0142, // Polish l with stroke
    0x00E9, // e with acute
    0x0300, // combining grave accent
    0x2028, // line separator
    0xFEFF, // byte order mark
};

// Splits at line feed bytes when `split` is set; otherwise a line feed is the unit 0x000A.
inline std::vector<std::u16string> decode(const std::uint8_t* data, std::size_t size, bool split)
{
    std::vector<std::u16string> fields(1);
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t byte = data[i];
        if (byte == '\n' && split) {
            fields.emplace_back();
        } else if (byte < 0x80) {
            fields.back().push_back(static_cast<char16_t>(byte));
        } else if (byte == 0xFF) {
            if (size - i < 3) break;
            fields.back().push_back(static_cast<char16_t>(data[i + 1] | (data[i + 2] << 8)));
            i += 2;
        } else {
            fields.back().push_back(special_units[byte & 0x0F]);
        }
    }
    return fields;
}

inline std::vector<std::u16string> decode_fields(const std::uint8_t* data, std::size_t size)
{
    return decode(data, size, true);
}

inline std::u16string decode_units(const std::uint8_t* data, std::size_t size)
{
    return std::move(decode(data, size, false).front());
}

// Units as \uXXXX text, for the message of a broken invariant.
inline std::string show(std::u16string_view units)
{
    std::string text = "\"";
    for (char16_t unit : units) {
        if (unit >= 0x20 && unit < 0x7F && unit != u'\\' && unit != u'"') {
            text.push_back(static_cast<char>(unit));
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(unit));
            text += escaped;
        }
    }
    return text + "\"";
}

// A broken invariant: says which, and aborts so that libFuzzer keeps the input.
[[noreturn]] inline void broken(const char* invariant, const std::string& detail = {})
{
    std::fprintf(stderr, "invariant broken: %s\n%s\n", invariant, detail.c_str());
    std::abort();
}

inline void check(bool holds, const char* invariant)
{
    if (!holds) broken(invariant);
}

// `describe` says what the input was; it is either text or something that makes it, called
// only when the invariant is broken, so that passing runs pay nothing for it.
template <class Describe>
void check(bool holds, const char* invariant, Describe&& describe)
{
    if (holds) return;
    if constexpr (std::is_invocable_v<Describe>) {
        broken(invariant, std::string(describe()));
    } else {
        broken(invariant, std::string(describe));
    }
}

} // namespace tovarn::fuzz
