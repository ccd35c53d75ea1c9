#include "base/unicode.hpp"

namespace tovarn {

char32_t next_utf16_code_point(std::u16string_view units, std::size_t& at)
{
    const char32_t unit = units[at++];
    if (is_lead_surrogate(unit) && at < units.size() && is_trail_surrogate(units[at])) {
        const char32_t trail = units[at++];
        return 0x10000 + ((unit - first_lead_surrogate) << 10) + (trail - first_trail_surrogate);
    }
    return unit;
}

char32_t next_utf8_code_point(std::string_view text, std::size_t& at)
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

std::size_t encode_utf8(char32_t code_point, char* out)
{
    if (code_point < 0x80) {
        out[0] = static_cast<char>(code_point);
        return 1;
    }
    if (code_point < 0x800) {
        out[0] = static_cast<char>(0xC0 | (code_point >> 6));
        out[1] = static_cast<char>(0x80 | (code_point & 0x3F));
        return 2;
    }
    if (code_point < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (code_point >> 12));
        out[1] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (code_point & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (code_point >> 18));
    out[1] = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (code_point & 0x3F));
    return 4;
}

void append_utf8(std::string& out, char32_t code_point)
{
    char bytes[max_utf8_bytes];
    out.append(bytes, encode_utf8(code_point, bytes));
}

std::optional<std::string> utf16_to_utf8_strict(std::u16string_view units)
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

std::size_t utf16_to_utf8_lossy(std::u16string_view units, std::span<char> out)
{
    std::size_t written = 0;
    for (std::size_t at = 0; at < units.size() && written + max_utf8_bytes <= out.size();) {
        const char32_t code_point = next_utf16_code_point(units, at);
        written += encode_utf8(is_surrogate(code_point) ? replacement_character : code_point,
                               out.data() + written);
    }
    return written;
}

void replace_unpaired_surrogates(std::u16string& units)
{
    for (std::size_t at = 0; at < units.size();) {
        const std::size_t start = at;
        if (is_surrogate(next_utf16_code_point(units, at))) {
            units[start] = static_cast<char16_t>(replacement_character);
        }
    }
}

}  // namespace tovarn
