#include "report/describe.hpp"

#include <type_traits>
#include <variant>

#include "report/unicode_tables.hpp"

namespace tovarn {

namespace {

constexpr char hex_digits[] = "0123456789abcdef";

void append_hex(std::string& out, std::uint32_t value)
{
    char digits[8];
    int count = 0;
    do {
        digits[count++] = hex_digits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    while (count > 0) out += digits[--count];
}

void append_utf8(std::string& out, char32_t code_point)
{
    char bytes[max_utf8_bytes];
    out.append(bytes, encode_utf8(code_point, bytes));
}

constexpr char32_t ill_formed = 0xFFFFFFFF;

// Decodes one well-formed UTF-8 sequence at `at` and moves past it; an ill-formed one
// (overlong, a surrogate, above U+10FFFF, cut short) gives `ill_formed` and moves past its
// first byte only.
char32_t next_code_point(std::string_view text, std::size_t& at)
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
        return ill_formed;
    }
    if (text.size() - at < length) {
        ++at;
        return ill_formed;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char continuation = byte(at + i);
        if ((continuation & 0xC0) != 0x80) {
            ++at;
            return ill_formed;
        }
        value = (value << 6) | (continuation & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++at;
        return ill_formed;
    }
    at += length;
    return value;
}

// The two forms that no operation of the launcher produces are described in the same
// style as the others: a category alone structured as "Kind(NotFound)" and plain as the
// category's short description ("entity not found"); a category wrapping another failure
// structured as "Custom { kind: K, error: D }" with D the structured description of the
// inner failure, and plain as the inner failure's plain description, since the category
// adds nothing a reader needs.
std::string detail(const Failure& failure, MessageLookup lookup)
{
    return std::visit(
        [&](const auto& form) -> std::string {
            using Form = std::decay_t<decltype(form)>;
            std::string out;
            if constexpr (std::is_same_v<Form, SystemError>) {
                out = "Os { code: ";
                out += signed_decimal(form.code);
                out += ", kind: ";
                out += category_name(error_category(form.code));
                out += ", message: ";
                out += quoted(lookup(form.code));
                out += " }";
            } else if constexpr (std::is_same_v<Form, FixedMessageFailure>) {
                out = "Error { kind: ";
                out += category_name(form.category);
                out += ", message: ";
                out += quoted(form.text);
                out += " }";
            } else if constexpr (std::is_same_v<Form, CategoryFailure>) {
                out = "Kind(";
                out += category_name(form.category);
                out += ')';
            } else {
                out = "Custom { kind: ";
                out += category_name(form.category);
                out += ", error: ";
                out += form.inner ? detail(*form.inner, lookup) : std::string("None");
                out += " }";
            }
            return out;
        },
        failure.form);
}

std::string text(const Failure& failure, MessageLookup lookup)
{
    return std::visit(
        [&](const auto& form) -> std::string {
            using Form = std::decay_t<decltype(form)>;
            if constexpr (std::is_same_v<Form, SystemError>) {
                std::string out = lookup(form.code);
                out += " (os error ";
                out += signed_decimal(form.code);
                out += ')';
                return out;
            } else if constexpr (std::is_same_v<Form, FixedMessageFailure>) {
                return std::string(form.text);
            } else if constexpr (std::is_same_v<Form, CategoryFailure>) {
                return std::string(category_description(form.category));
            } else {
                return form.inner ? text(*form.inner, lookup)
                                  : std::string(category_description(form.category));
            }
        },
        failure.form);
}

}  // namespace

std::string signed_decimal(std::int32_t value)
{
    // The magnitude in unsigned arithmetic, so that the most negative value has one too.
    std::uint32_t magnitude = value < 0 ? 0U - static_cast<std::uint32_t>(value)
                                        : static_cast<std::uint32_t>(value);
    char digits[11];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    std::string out;
    if (value < 0) out += '-';
    while (count > 0) out += digits[--count];
    return out;
}

std::string quoted(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = at;
        const char32_t code_point = next_code_point(text, at);
        switch (code_point) {
        case U'"': out += "\\\""; continue;
        case U'\\': out += "\\\\"; continue;
        case U'\0': out += "\\0"; continue;
        case U'\t': out += "\\t"; continue;
        case U'\r': out += "\\r"; continue;
        case U'\n': out += "\\n"; continue;
        default: break;
        }
        if (code_point == ill_formed) {
            // Not text at all: each stray byte is shown as a byte escape, which no well-formed
            // character ever gets, so the reader sees what was there.
            out += "\\x";
            const auto byte = static_cast<unsigned char>(text[start]);
            out += hex_digits[byte >> 4];
            out += hex_digits[byte & 0xF];
        } else if (code_point >= 0x20 && code_point < 0x7F) {
            out += static_cast<char>(code_point);
        } else if (is_grapheme_extend(code_point) || !is_printable(code_point)) {
            out += "\\u{";
            append_hex(out, code_point);
            out += '}';
        } else {
            out.append(text.substr(start, at - start));
        }
    }
    out += '"';
    return out;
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

std::optional<std::string> utf16_to_utf8_strict(std::u16string_view units)
{
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t code_point = units[i];
        if (code_point >= 0xD800 && code_point <= 0xDBFF) {
            if (i + 1 == units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) {
                return std::nullopt;
            }
            code_point = 0x10000 + ((code_point - 0xD800) << 10) + (units[++i] - 0xDC00);
        } else if (code_point >= 0xDC00 && code_point <= 0xDFFF) {
            return std::nullopt;
        }
        append_utf8(out, code_point);
    }
    return out;
}

std::string describe_detail(const Failure& failure, MessageLookup lookup)
{
    return detail(failure, lookup);
}

std::string describe_text(const Failure& failure, MessageLookup lookup)
{
    return text(failure, lookup);
}

}  // namespace tovarn
