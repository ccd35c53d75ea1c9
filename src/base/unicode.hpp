#pragma once

// UTF-16 and UTF-8, the two encodings the launcher meets. UTF-16 comes from Windows and
// need not be valid: a path may hold an unpaired surrogate, which stays in it. UTF-8 is the
// report's encoding. Each conversion has a strict form, which refuses what is not text, and
// a lossy one, which puts U+FFFD in its place.
//
// The readers and conversions are defined here: each has one caller or two, where it is
// inlined, as it was when each lived beside its caller. The encoder, which three of them
// share, is in unicode.cpp.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tovarn {

inline constexpr char32_t first_lead_surrogate = 0xD800;
inline constexpr char32_t last_lead_surrogate = 0xDBFF;
inline constexpr char32_t first_trail_surrogate = 0xDC00;
inline constexpr char32_t last_trail_surrogate = 0xDFFF;
inline constexpr char32_t last_code_point = 0x10FFFF;
inline constexpr char32_t replacement_character = 0xFFFD;

// The most bytes that one code point takes in UTF-8.
inline constexpr std::size_t max_utf8_bytes = 4;

// What next_utf8_code_point gives for an ill-formed sequence: no code point has this value.
inline constexpr char32_t ill_formed_utf8 = 0xFFFFFFFF;

[[nodiscard]] constexpr bool is_lead_surrogate(char32_t unit)
{
    return unit >= first_lead_surrogate && unit <= last_lead_surrogate;
}
[[nodiscard]] constexpr bool is_trail_surrogate(char32_t unit)
{
    return unit >= first_trail_surrogate && unit <= last_trail_surrogate;
}
[[nodiscard]] constexpr bool is_surrogate(char32_t unit)
{
    return unit >= first_lead_surrogate && unit <= last_trail_surrogate;
}

// Whether a byte continues a UTF-8 sequence (10xxxxxx).
[[nodiscard]] constexpr bool is_utf8_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// How many bytes a sequence that starts with `lead` has, as its high bits announce it:
// 1 below 0x80, 2 up to 0xDF, 3 up to 0xEF, 4 from 0xF0 on. Whether the sequence is
// well-formed is next_utf8_code_point's question.
[[nodiscard]] constexpr std::size_t utf8_sequence_length(unsigned char lead)
{
    return lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
}

// How many bytes the code point takes in UTF-8.
[[nodiscard]] constexpr std::size_t utf8_length(char32_t code_point)
{
    return code_point < 0x80 ? 1 : code_point < 0x800 ? 2 : code_point < 0x10000 ? 3 : 4;
}

// One code point as UTF-8 into `out`, which holds at least max_utf8_bytes; returns the
// number of bytes written. Allocates nothing, so a report about memory can use it.
std::size_t encode_utf8(char32_t code_point, char* out);

inline void append_utf8(std::string& out, char32_t code_point)
{
    char bytes[max_utf8_bytes];
    out.append(bytes, encode_utf8(code_point, bytes));
}

// The code point at `at` and the index behind it. A lead surrogate followed by a trail
// surrogate is one supplementary code point; a surrogate that is not part of such a pair is
// returned as it is, for the strict forms to refuse and the lossy ones to replace.
[[nodiscard]] inline char32_t next_utf16_code_point(std::u16string_view units, std::size_t& at)
{
    const char32_t unit = units[at++];
    if (is_lead_surrogate(unit) && at < units.size() && is_trail_surrogate(units[at])) {
        const char32_t trail = units[at++];
        return 0x10000 + ((unit - first_lead_surrogate) << 10) + (trail - first_trail_surrogate);
    }
    return unit;
}

// The code point of the well-formed UTF-8 sequence at `at`, and `at` moved past it. An
// ill-formed sequence (a stray continuation byte, an overlong form, a surrogate, a value
// above U+10FFFF, one cut short) gives ill_formed_utf8 and moves past its first byte only.
[[nodiscard]] inline char32_t next_utf8_code_point(std::string_view text, std::size_t& at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        ++at;
        return ill_formed_utf8;
    }
    if (text.size() - at < length) {
        ++at;
        return ill_formed_utf8;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char continuation = byte(at + i);
        if (!is_utf8_continuation(continuation)) {
            ++at;
            return ill_formed_utf8;
        }
        value = (value << 6) | (continuation & 0x3F);
    }
    if (value < minimum || value > last_code_point || is_surrogate(value)) {
        ++at;
        return ill_formed_utf8;
    }
    at += length;
    return value;
}

// One code point as one UTF-16 unit, or as a lead and a trail surrogate above U+FFFF.
inline void append_utf16(std::u16string& out, char32_t code_point)
{
    if (code_point < 0x10000) {
        out += static_cast<char16_t>(code_point);
        return;
    }
    code_point -= 0x10000;
    out += static_cast<char16_t>(first_lead_surrogate + (code_point >> 10));
    out += static_cast<char16_t>(first_trail_surrogate + (code_point & 0x3FF));
}

// UTF-8 to UTF-16, each byte that no well-formed sequence holds as U+FFFD.
[[nodiscard]] inline std::u16string utf8_to_utf16_lossy(std::string_view bytes)
{
    std::u16string units;
    units.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const char32_t code_point = next_utf8_code_point(bytes, at);
        append_utf16(units, code_point == ill_formed_utf8 ? replacement_character : code_point);
    }
    return units;
}

// UTF-16 to UTF-8, strictly: nothing when the units hold an unpaired surrogate.
[[nodiscard]] inline std::optional<std::string> utf16_to_utf8_strict(std::u16string_view units)
{
    std::string out;
    out.reserve(units.size());
    for (std::size_t at = 0; at < units.size();) {
        const char32_t code_point = next_utf16_code_point(units, at);
        if (is_surrogate(code_point)) return std::nullopt;
        append_utf8(out, code_point);
    }
    return out;
}

// UTF-16 to UTF-8 into `out`, each unpaired surrogate as U+FFFD, without allocating. Whole
// code points are written while max_utf8_bytes of `out` are left, so a text that does not
// fit is cut between two characters. Returns the number of bytes written.
[[nodiscard]] inline std::size_t utf16_to_utf8_lossy(std::u16string_view units,
                                                     std::span<char> out)
{
    std::size_t written = 0;
    for (std::size_t at = 0; at < units.size() && written + max_utf8_bytes <= out.size();) {
        const char32_t code_point = next_utf16_code_point(units, at);
        written += encode_utf8(is_surrogate(code_point) ? replacement_character : code_point,
                               out.data() + written);
    }
    return written;
}

// UTF-16 made valid in place: each unpaired surrogate becomes the one unit U+FFFD, so the
// length stays and everything else is kept.
inline void replace_unpaired_surrogates(std::u16string& units)
{
    for (std::size_t at = 0; at < units.size();) {
        const std::size_t start = at;
        if (is_surrogate(next_utf16_code_point(units, at))) {
            units[start] = static_cast<char16_t>(replacement_character);
        }
    }
}

}  // namespace tovarn
