#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/unicode.hpp"

namespace tovarn {
namespace {

using namespace std::string_view_literals;

std::vector<char32_t> code_points_of(std::u16string_view units)
{
    std::vector<char32_t> points;
    for (std::size_t at = 0; at < units.size();) points.push_back(next_utf16_code_point(units, at));
    return points;
}

std::vector<char32_t> code_points_of(std::string_view bytes)
{
    std::vector<char32_t> points;
    for (std::size_t at = 0; at < bytes.size();) points.push_back(next_utf8_code_point(bytes, at));
    return points;
}

std::string lossy_utf8(std::u16string_view units)
{
    std::string bytes(units.size() * 3 + max_utf8_bytes, '\0');
    bytes.resize(utf16_to_utf8_lossy(units, bytes));
    return bytes;
}

// The edges of each UTF-8 length and of the surrogate range, the replacement character
// itself, and every way a surrogate can be unpaired: each as UTF-16, with its strict UTF-8
// (none: refused), its lossy UTF-8 and its lossy UTF-16.
TEST(Unicode, EveryFormAtTheEdges)
{
    struct Case {
        std::u16string_view units;
        std::optional<std::string_view> strict;
        std::string_view lossy;
        std::u16string_view lossy_units;
    };
    const Case cases[] = {
        {u"", ""sv, "", u""},
        {u"\0"sv, "\0"sv, "\0"sv, u"\0"sv},
        {u"\x7f", "\x7f"sv, "\x7f", u"\x7f"},
        {u"\x80", "\xc2\x80"sv, "\xc2\x80", u"\x80"},
        {u"\x7ff", "\xdf\xbf"sv, "\xdf\xbf", u"\x7ff"},
        {u"\x800", "\xe0\xa0\x80"sv, "\xe0\xa0\x80", u"\x800"},
        {u"\xd7ff", "\xed\x9f\xbf"sv, "\xed\x9f\xbf", u"\xd7ff"},
        {u"\xe000", "\xee\x80\x80"sv, "\xee\x80\x80", u"\xe000"},
        {u"\xfffd", "\xef\xbf\xbd"sv, "\xef\xbf\xbd", u"\xfffd"},
        {u"\xffff", "\xef\xbf\xbf"sv, "\xef\xbf\xbf", u"\xffff"},
        {u"\xd800\xdc00", "\xf0\x90\x80\x80"sv, "\xf0\x90\x80\x80", u"\xd800\xdc00"},
        {u"\xdbff\xdfff", "\xf4\x8f\xbf\xbf"sv, "\xf4\x8f\xbf\xbf", u"\xdbff\xdfff"},
        // Unpaired: a lead at the end, a lead before a letter and before another lead, a
        // trail alone and first, a trail before a lead, the last lead and trail.
        {u"a\xd800"sv, std::nullopt, "a\xef\xbf\xbd", u"a\xfffd"},
        {u"\xd800z"sv, std::nullopt, "\xef\xbf\xbdz", u"\xfffdz"},
        {u"\xd800\xd800\xdc00"sv, std::nullopt, "\xef\xbf\xbd\xf0\x90\x80\x80", u"\xfffd\xd800\xdc00"},
        {u"\xdc00"sv, std::nullopt, "\xef\xbf\xbd", u"\xfffd"},
        {u"\xdfff\xdbff"sv, std::nullopt, "\xef\xbf\xbd\xef\xbf\xbd", u"\xfffd\xfffd"},
        {u"\xd800\xdc00\xdc00"sv, std::nullopt, "\xf0\x90\x80\x80\xef\xbf\xbd", u"\xd800\xdc00\xfffd"},
        {u"\xdbff"sv, std::nullopt, "\xef\xbf\xbd", u"\xfffd"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(utf16_to_utf8_strict(c.units), c.strict);
        EXPECT_EQ(lossy_utf8(c.units), c.lossy);
        std::u16string units(c.units);
        replace_unpaired_surrogates(units);
        EXPECT_EQ(units, c.lossy_units);
        EXPECT_EQ(utf8_to_utf16_lossy(c.lossy), c.lossy_units);

        // Both decoders read the lossy forms as the same code points, and each takes the
        // bytes that its length says.
        const std::vector<char32_t> points = code_points_of(c.lossy_units);
        EXPECT_EQ(code_points_of(c.lossy), points);
        std::size_t bytes = 0;
        for (char32_t point : points) bytes += utf8_length(point);
        EXPECT_EQ(bytes, c.lossy.size());
    }
}

// UTF-8 that is not well-formed gives one ill-formed mark per byte it cannot read, and the
// well-formed code points around it are read as they are.
TEST(Unicode, Utf8DecodingRefusesWhatIsNotText)
{
    constexpr char32_t bad = ill_formed_utf8;
    struct Case {
        std::string_view bytes;
        std::vector<char32_t> points;
    };
    const Case cases[] = {
        {"\x80", {bad}},                                  // a continuation byte alone
        {"\xc1\xbf", {bad, bad}},                         // overlong, two bytes
        {"\xc2\x80", {0x80}},
        {"\xc2" "A", {bad, U'A'}},                        // no continuation
        {"\xc2", {bad}},                                  // cut short
        {"\xe0\x9f\xbf", {bad, bad, bad}},                // overlong, three bytes
        {"\xe0\xa0\x80", {0x800}},
        {"\xe0\xa0", {bad, bad}},
        {"\xed\x9f\xbf", {0xD7FF}},
        {"\xed\xa0\x80", {bad, bad, bad}},                // a surrogate
        {"\xed\xbf\xbf", {bad, bad, bad}},
        {"\xef\xbf\xbd", {replacement_character}},
        {"\xf0\x8f\xbf\xbf", {bad, bad, bad, bad}},       // overlong, four bytes
        {"\xf0\x90\x80\x80", {0x10000}},
        {"\xf4\x8f\xbf\xbf", {last_code_point}},
        {"\xf4\x90\x80\x80", {bad, bad, bad, bad}},       // above U+10FFFF
        {"\xf5\x80\x80\x80", {bad, bad, bad, bad}},
        {"\xff" "a", {bad, U'a'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        EXPECT_EQ(code_points_of(c.bytes), c.points);
    }
    // The lossy UTF-16 puts U+FFFD for each such mark.
    EXPECT_EQ(utf8_to_utf16_lossy("a\xc2" "b\xed\xa0\x80\xf0\x90\x80\x80\xff"),
              u"a\xfffd" "b\xfffd\xfffd\xfffd\xd800\xdc00\xfffd");
}

// The lossy form into a fixed buffer writes whole code points while a longest one would
// still fit, and nothing past the buffer.
TEST(Unicode, Utf16ToFixedBufferIsCutBetweenCharacters)
{
    struct Case {
        std::size_t size;
        std::string_view written;
    };
    const std::u16string_view units = u"a\x0142\x20ac\xd83d\xde00z";  // 1, 2, 3, 4, 1 bytes
    const Case cases[] = {
        {0, ""}, {3, ""}, {4, "a"}, {5, "a\xc5\x82"}, {8, "a\xc5\x82\xe2\x82\xac"},
        {9, "a\xc5\x82\xe2\x82\xac"}, {10, "a\xc5\x82\xe2\x82\xac\xf0\x9f\x98\x80"},
        {14, "a\xc5\x82\xe2\x82\xac\xf0\x9f\x98\x80z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::array<char, 16> buffer;
        buffer.fill('#');
        const std::size_t written = utf16_to_utf8_lossy(units, std::span(buffer.data(), c.size));
        EXPECT_EQ(std::string_view(buffer.data(), written), c.written);
        EXPECT_EQ(std::string_view(buffer.data() + c.size, buffer.size() - c.size),
                  std::string(buffer.size() - c.size, '#'));
    }
}

TEST(Utf16ToUtf8Strict, ConvertsPairsAndRefusesUnpairedSurrogates)
{
    struct Case {
        std::u16string_view units;
        std::optional<std::string_view> text;
    };
    const Case cases[] = {
        {u"", ""},
        {u"File not found.", "File not found."},
        {u"Z\u0142y format EXE dla %1.", "Z\xc5\x82y format EXE dla %1."},
        {std::u16string_view(u"\u20ac\u0000\uffff", 3), std::string_view("\xe2\x82\xac\0\xef\xbf\xbf", 7)},
        {u"\U0001F600", "\xf0\x9f\x98\x80"},
        {u"\U0010FFFF", "\xf4\x8f\xbf\xbf"},
        {std::u16string_view(u"a\xd800", 2), std::nullopt},
        {std::u16string_view(u"\xd800z", 2), std::nullopt},
        {std::u16string_view(u"\xd800\xd800\xdc00", 3), std::nullopt},
        {std::u16string_view(u"\xdc00", 1), std::nullopt},
        {std::u16string_view(u"\xdc00\xd800", 2), std::nullopt},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const auto result = utf16_to_utf8_strict(cases[i].units);
        ASSERT_EQ(result.has_value(), cases[i].text.has_value());
        if (result) EXPECT_EQ(*result, *cases[i].text);
    }
}

}  // namespace
}  // namespace tovarn
