// The compact Unicode sets against the same sets as sorted boundaries found by binary
// search, at every code point and past the last one.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "report/unicode_tables.hpp"
#include "unicode_reference_tables.hpp"

namespace tovarn {
namespace {

std::string code_point_name(char32_t code_point)
{
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code_point));
    return text;
}

TEST(UnicodeTables, AgreeWithTheReferenceAtEveryCodePoint)
{
    struct Property {
        const char* name;
        bool (*compact)(char32_t);
        bool (*reference)(char32_t);
    };
    const Property properties[] = {
        {"is_printable", is_printable, reference::is_printable},
        {"is_grapheme_extend", is_grapheme_extend, reference::is_grapheme_extend},
    };
    // Beyond U+10FFFF neither set holds anything; the lookups must not read past their
    // planes there.
    const char32_t beyond[] = {0x110000, 0x110001, 0x1FFFFF, 0x7FFFFFFF, 0xFFFFFFFF};
    for (const Property& property : properties) {
        SCOPED_TRACE(property.name);
        std::size_t disagreements = 0;
        const auto check = [&](char32_t code_point) {
            const bool compact = property.compact(code_point);
            if (compact == property.reference(code_point)) return;
            // The first few are enough to see the fault.
            if (++disagreements <= 10) {
                ADD_FAILURE() << code_point_name(code_point) << ": " << compact << ", expected "
                              << !compact;
            }
        };
        for (char32_t code_point = 0; code_point < reference::code_point_limit; ++code_point) {
            check(code_point);
        }
        for (const char32_t code_point : beyond) check(code_point);
        EXPECT_EQ(disagreements, 0u);
    }
}

}  // namespace
}  // namespace tovarn
