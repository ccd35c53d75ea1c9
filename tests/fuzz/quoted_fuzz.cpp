// Fuzz target: quoted, the quoted form of a text in a failure description.
//
// Input: bytes, taken as (possibly ill-formed) UTF-8.
//
// Invariants:
//   1. The output starts and ends with a double quote, and is valid UTF-8.
//   2. Inside, no raw double quote, no raw control character (C0, DEL, C1) and no raw line
//      or paragraph separator; every backslash starts one of the escapes \" \\ \0 \t \r \n,
//      \u{h} (lowercase hexadecimal, no leading zeros, a Unicode scalar value) or \xhh (a
//      byte that is not part of any well-formed sequence, so never below 0x80).
//   3. NUL, tab, carriage return and line feed take their short escapes, never \u{...};
//      printable ASCII is never escaped except the double quote and the backslash; a few
//      characters whose class no Unicode version changes are checked both ways: Polish
//      letters, Latin-1 letters, CJK and emoji stay as they are; C1 controls, no-break and
//      other spaces, format characters, private use, noncharacters and combining marks
//      are escaped.
//   4. Unescaping gives back the input byte for byte, and \x is used exactly for the bytes
//      that belong to no well-formed sequence (reading on one byte after an ill-formed one),
//      so well-formed text has none.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_input.hpp"
#include "report/describe.hpp"

namespace {

using namespace tovarn::fuzz;

std::string hex_of(std::string_view bytes)
{
    std::string text;
    for (unsigned char byte : bytes) {
        char two[4];
        std::snprintf(two, sizeof two, "%02x ", byte);
        text += two;
    }
    return text;
}

// One well-formed UTF-8 sequence at `at` (advancing past it), or none.
std::optional<char32_t> decode_one(std::string_view text, std::size_t& at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    char32_t value = 0;
    if (lead < 0x80) {
        length = 1, value = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (text.size() - at < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    static constexpr char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < shortest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return std::nullopt;
    }
    at += length;
    return value;
}

bool is_valid_utf8(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        if (!decode_one(text, at)) return false;
    }
    return true;
}

// Characters that every Unicode version puts in a class the quoted form must escape.
bool must_escape(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || // Cc
           c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F ||
           c == 0x3000 ||                // Zs other than the space
           c == 0x2028 || c == 0x2029 || // Zl, Zp
           c == 0xAD || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x2064) || c == 0xFEFF ||            // Cf
           (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000 ||           // Co (and planes 15, 16)
           (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE || // noncharacters, Cn
           (c >= 0x0300 && c <= 0x036F) ||                           // combining marks
           c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F);              // Grapheme_Extend
}

// Characters that every Unicode version counts as printable and not Grapheme_Extend.
bool must_not_escape(char32_t c)
{
    constexpr std::u32string_view polish = U"ąćęłńóśźżĄĆĘŁŃÓŚŹŻ";
    return (c >= 0x20 && c < 0x7F && c != U'"' && c != U'\\') ||
           polish.find(c) != std::u32string_view::npos ||
           (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7) || // Latin-1 letters
           (c >= 0x4E00 && c <= 0x9FFF) ||                       // CJK ideographs
           (c >= 0x1F600 && c <= 0x1F64F);                       // emoticons
}

std::optional<unsigned> hex_digit(char c)
{
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    return std::nullopt;
}

void append_utf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string out = tovarn::quoted(input);
    const auto detail = [&] {
        return std::string("input " + hex_of(input) + "\noutput " + hex_of(out));
    };

    check(out.size() >= 2 && out.front() == '"' && out.back() == '"', "in double quotes", detail);
    check(is_valid_utf8(out), "the output is valid UTF-8", detail);

    const std::string_view inside = std::string_view(out).substr(1, out.size() - 2);
    std::string unescaped;
    std::size_t byte_escapes = 0;
    for (std::size_t at = 0; at < inside.size();) {
        if (inside[at] != '\\') {
            const std::size_t start = at;
            const std::optional<char32_t> c = decode_one(inside, at);
            check(c.has_value(), "the output is valid UTF-8", detail);
            check(*c != U'"', "no raw double quote inside", detail);
            check(!must_escape(*c), "no raw control, separator or other must-escape character",
                  detail);
            unescaped.append(inside.substr(start, at - start));
            continue;
        }
        check(at + 1 < inside.size(), "a backslash starts an escape", detail);
        const char kind = inside[at + 1];
        at += 2;
        switch (kind) {
        case '"': unescaped += '"'; continue;
        case '\\': unescaped += '\\'; continue;
        case '0': unescaped += '\0'; continue;
        case 't': unescaped += '\t'; continue;
        case 'r': unescaped += '\r'; continue;
        case 'n': unescaped += '\n'; continue;
        case 'x': {
            check(at + 2 <= inside.size(), "\\x has two digits", detail);
            const auto high = hex_digit(inside[at]);
            const auto low = hex_digit(inside[at + 1]);
            check(high && low, "\\x has two lowercase hexadecimal digits", detail);
            const unsigned byte = *high * 16 + *low;
            check(byte >= 0x80, "\\x stands for a byte that ASCII text never has", detail);
            unescaped += static_cast<char>(byte);
            ++byte_escapes;
            at += 2;
            continue;
        }
        case 'u': {
            check(at < inside.size() && inside[at] == '{', "\\u is followed by a brace", detail);
            ++at;
            const std::size_t close = inside.find('}', at);
            check(close != std::string_view::npos && close > at && close - at <= 6,
                  "\\u{...} holds one to six digits", detail);
            check(inside[at] != '0', "\\u{...} has no leading zeros", detail);
            char32_t c = 0;
            for (std::size_t i = at; i < close; ++i) {
                const auto digit = hex_digit(inside[i]);
                check(digit.has_value(), "\\u{...} holds lowercase hexadecimal digits", detail);
                c = c * 16 + *digit;
            }
            check(c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF), "\\u{...} is a scalar value",
                  detail);
            check(c != 0 && c != U'\t' && c != U'\r' && c != U'\n',
                  "NUL, tab, CR and LF take their short escapes", detail);
            check(!must_not_escape(c), "printable characters are not escaped", detail);
            append_utf8(unescaped, c);
            at = close + 1;
            continue;
        }
        default: broken("a backslash starts a known escape", detail());
        }
    }
    check(unescaped == input, "unescaping gives back the input",
          [&] { return detail() + "\nunescaped " + hex_of(unescaped); });
    std::size_t stray_bytes = 0;
    for (std::size_t at = 0; at < input.size();) {
        if (!decode_one(input, at)) ++stray_bytes, ++at;
    }
    check(byte_escapes == stray_bytes, "exactly the bytes outside well-formed sequences take \\x",
          detail);
    return 0;
}
