#include "report/describe.hpp"

#include <type_traits>
#include <variant>

#include "base/unicode.hpp"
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
        const char32_t code_point = next_utf8_code_point(text, at);
        switch (code_point) {
        case U'"': out += "\\\""; continue;
        case U'\\': out += "\\\\"; continue;
        case U'\0': out += "\\0"; continue;
        case U'\t': out += "\\t"; continue;
        case U'\r': out += "\\r"; continue;
        case U'\n': out += "\\n"; continue;
        default: break;
        }
        if (code_point == ill_formed_utf8) {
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

std::string describe_detail(const Failure& failure, MessageLookup lookup)
{
    return detail(failure, lookup);
}

std::string describe_text(const Failure& failure, MessageLookup lookup)
{
    return text(failure, lookup);
}

}  // namespace tovarn
