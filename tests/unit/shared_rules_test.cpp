// The launcher's copies of the rules that the configure step applies too, held to the shared
// tables of cases in tests/rules/ (tests/config/shared_rules.cmake holds the configure step's
// copies to the same tables).

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/ascii_case.hpp"
#include "base/unicode.hpp"
#include "platform/native_path.hpp"
#include "platform/runtime_log_text.hpp"

namespace tovarn {
namespace {

// UTF-16 as UTF-8 for a failure's trace.
std::string utf8(std::u16string_view text)
{
    std::string out;
    for (std::size_t at = 0; at < text.size();) append_utf8(out, next_utf16_code_point(text, at));
    return out;
}

TEST(SharedRules, DeviceNames)
{
    struct Case {
        std::u16string_view name;
        bool device;
    };
    const Case cases[] = {
#define DEVICE_NAME_CASE(name, device) {name, device},
#include "../rules/device_names.inc"
#undef DEVICE_NAME_CASE
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8(c.name));
        EXPECT_EQ(is_device_name(c.name), c.device);
    }
}

TEST(SharedRules, AbsolutePaths)
{
    struct Case {
        std::u16string_view path;
        bool absolute;
    };
    const Case cases[] = {
#define ABSOLUTE_PATH_CASE(path, absolute) {path, absolute},
#include "../rules/absolute_paths.inc"
#undef ABSOLUTE_PATH_CASE
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8(c.path));
        EXPECT_EQ(is_absolute_path(c.path), c.absolute);
    }
}

TEST(SharedRules, AsciiCaseFolding)
{
    struct Case {
        std::u16string_view a;
        std::u16string_view b;
        bool same;
    };
    const Case cases[] = {
#define ASCII_FOLD_CASE(a, b, same) {a, b, same},
#include "../rules/ascii_case.inc"
#undef ASCII_FOLD_CASE
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8(c.a) + " / " + utf8(c.b));
        EXPECT_EQ(equal_ignoring_ascii_case(c.a, c.b), c.same);
        EXPECT_EQ(equal_ignoring_ascii_case(c.b, c.a), c.same);
    }
}

}  // namespace
}  // namespace tovarn
