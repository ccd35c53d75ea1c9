#pragma once

// UTF-16 and UTF-8, the two encodings the launcher meets. UTF-16 comes from Windows and
// need not be valid: a path may hold an unpaired surrogate, which stays in it. UTF-8 is the
// report's encoding. Each conversion has a strict form, which refuses what is not text, and
// a lossy one, which puts U+FFFD in its place.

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

// The code point at `at` and the index behind it. A lead surrogate followed by a trail
// surrogate is one supplementary code point; a surrogate that is not part of such a pair is
// returned as it is, for the strict forms to refuse and the lossy ones to replace.
[[nodiscard]] char32_t next_utf16_code_point(std::u16string_view units, std::size_t& at);

// The code point of the well-formed UTF-8 sequence at `at`, and `at` moved past it. An
// ill-formed sequence (a stray continuation byte, an overlong form, a surrogate, a value
// above U+10FFFF, one cut short) gives ill_formed_utf8 and moves past its first byte only.
[[nodiscard]] char32_t next_utf8_code_point(std::string_view text, std::size_t& at);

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

void append_utf8(std::string& out, char32_t code_point);

// UTF-16 to UTF-8, strictly: nothing when the units hold an unpaired surrogate.
[[nodiscard]] std::optional<std::string> utf16_to_utf8_strict(std::u16string_view units);

// UTF-16 to UTF-8 into `out`, each unpaired surrogate as U+FFFD, without allocating. Whole
// code points are written while max_utf8_bytes of `out` are left, so a text that does not
// fit is cut between two characters. Returns the number of bytes written.
[[nodiscard]] std::size_t utf16_to_utf8_lossy(std::u16string_view units, std::span<char> out);

// UTF-16 made valid in place: each unpaired surrogate becomes the one unit U+FFFD, so the
// length stays and everything else is kept.
void replace_unpaired_surrogates(std::u16string& units);

}  // namespace tovarn
