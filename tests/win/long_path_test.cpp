/*
 * Checks when to_extended_length_form returns a path unchanged, when it adds a verbatim prefix and
 * when it hands back a system error. The tests put FullPathName::fake in the place of
 * GetFullPathNameW, so they can both count the calls and dictate the full path that comes back.
 * The counter and the answer are static and shared by the tests, so each test sets the answer it
 * needs and zeroes the counter before every conversion it counts.
 */
#include "platform/long_path.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "base/win32.hpp"
#include "program_paths.hpp"
#include "seam.hpp"
#include "system_error_codes.hpp"

namespace tovarn {
namespace {

using testing::error_code;
using testing::of_length;
using testing::ScopedCall;

struct FullPathName {
    static inline int calls = 0;
    // Static because a plain WINAPI callback has no parameter through which a test could pass its
    // own state.
    static inline std::optional<std::u16string> answer;  // none: the real call

    static DWORD WINAPI fake(LPCWSTR name, DWORD size, LPWSTR buffer, LPWSTR* file_part)
    {
        // Counted before the branch, so calls passed on to the real function count too.
        ++calls;
        if (!answer) return ::GetFullPathNameW(name, size, buffer, file_part);
        // Keeps the system's contract: a buffer without room for the terminator gets the needed
        // size including it, while success returns the length without it. For the four units of
        // C:\x, a size of 4 returns 5 and a size of 5 copies and returns 4.
        if (size <= answer->size()) return static_cast<DWORD>(answer->size() + 1);
        std::copy(answer->begin(), answer->end(), reinterpret_cast<char16_t*>(buffer));
        buffer[answer->size()] = 0;
        return static_cast<DWORD>(answer->size());
    }
};

TEST(ExtendedLengthForm, LeavesShortAbsoluteAndVerbatimPathsAlone)
{
    // 246 units is one below the length at which the next test expects a prefix. Inputs that are
    // already verbatim stay as they are at 1000 units, and even with a .. inside.
    const std::u16string inputs[] = {
        u"",
        of_length(u"C:\\", 246),
        of_length(u"C:/", 246),
        of_length(u"\\\\srv\\share\\", 246),
        of_length(u"//srv/share/", 246),
        of_length(u"\\/srv\\share\\", 246),
        u"C:",
        u"1:\\x",
        u"\\\\?\\" + of_length(u"C:\\", 1000),
        u"\\\\?\\C:\\..\\x",
        u"\\??\\" + of_length(u"C:\\", 1000),
    };
    // A failed ASSERT leaves a test early and can skip its closing reset, so an answer may still
    // be set here.
    FullPathName::answer.reset();
    ScopedCall seam(system_calls.GetFullPathNameW, &FullPathName::fake);
    for (const std::u16string& input : inputs) {
        for (bool prefer_verbatim : {false, true}) {
            SCOPED_TRACE(::testing::PrintToString(input) + (prefer_verbatim ? " verbatim" : ""));
            FullPathName::calls = 0;
            Result<std::u16string> form = to_extended_length_form(input, prefer_verbatim);
            ASSERT_TRUE(form.has_value());
            EXPECT_EQ(*form, input);
            EXPECT_EQ(FullPathName::calls, 0);
        }
    }
}

TEST(ExtendedLengthForm, PrefixesLongFullPaths)
{
    struct Case {
        std::u16string input;
        bool prefer_verbatim;
        std::u16string expected;
    };
    const std::u16string drive247 = of_length(u"C:\\", 247);
    const std::u16string unc247 = of_length(u"\\\\srv\\share\\", 247);
    const std::u16string drive300 = of_length(u"C:\\", 300);
    const Case cases[] = {
        {drive247, false, u"\\\\?\\" + drive247},
        {drive247, true, u"\\\\?\\" + drive247},
        {unc247, false, u"\\\\?\\UNC\\" + unc247.substr(2)},
        {drive300, false, u"\\\\?\\" + drive300},
        {u"C:\\A\\..\\x", true, u"C:\\A\\..\\x"},  // short: never resolved
    };
    FullPathName::answer.reset();
    ScopedCall seam(system_calls.GetFullPathNameW, &FullPathName::fake);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.input));
        FullPathName::calls = 0;
        Result<std::u16string> form = to_extended_length_form(c.input, c.prefer_verbatim);
        ASSERT_TRUE(form.has_value());
        EXPECT_EQ(*form, c.expected);
        // The nine units of C:\A\..\x must cause no call even when the verbatim form is preferred,
        // which is why its .. survives.
        EXPECT_EQ(FullPathName::calls, c.input.size() >= 247 ? 1 : 0);
    }
}

// What the full path looks like decides the prefix, whatever the input was.
TEST(ExtendedLengthForm, ChoosesThePrefixByTheFullPath)
{
    struct Case {
        std::u16string full;
        bool prefer_verbatim;
        std::u16string expected;
    };
    const std::u16string long_drive = of_length(u"C:\\", 247);
    const std::u16string shorter_drive = of_length(u"C:\\", 246);
    // Length alone earns no prefix: this full path has 247 units but neither a drive nor a server
    // start, so it is expected back unchanged.
    const std::u16string long_relative = of_length(u"x", 247);
    const Case cases[] = {
        {u"C:\\x", true, u"\\\\?\\C:\\x"},
        {u"C:\\x", false, u"C:\\x"},
        {shorter_drive, false, shorter_drive},
        {long_drive, false, u"\\\\?\\" + long_drive},
        {u"\\\\.\\pipe\\x", true, u"\\\\?\\pipe\\x"},
        {u"\\\\?\\C:\\x", true, u"\\\\?\\C:\\x"},
        {u"\\??\\C:\\x", true, u"\\??\\C:\\x"},
        {u"\\?x", true, u"\\?x"},
        {u"\\\\srv\\share\\x", true, u"\\\\?\\UNC\\srv\\share\\x"},
        {u"\\\\srv\\share\\x", false, u"\\\\srv\\share\\x"},
        {u"C:/x", true, u"C:/x"},
        {u"\\x", true, u"\\x"},
        {long_relative, false, long_relative},
    };
    ScopedCall seam(system_calls.GetFullPathNameW, &FullPathName::fake);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.full) + (c.prefer_verbatim ? " verbatim" : ""));
        FullPathName::answer = c.full;
        FullPathName::calls = 0;
        // The input stays the same short relative path, so differences in the result come from the
        // answer and the preference.
        Result<std::u16string> form = to_extended_length_form(u"relative\\x", c.prefer_verbatim);
        ASSERT_TRUE(form.has_value());
        EXPECT_EQ(*form, c.expected);
        // A second call to grow the buffer would count as 2, so the first buffer must hold 247
        // units and the terminator.
        EXPECT_EQ(FullPathName::calls, 1);
    }
    FullPathName::answer.reset();
}

TEST(ExtendedLengthForm, PassesOnTheErrorOfGetFullPathName)
{
    ScopedCall seam(system_calls.GetFullPathNameW, +[](LPCWSTR, DWORD, LPWSTR, LPWSTR*) -> DWORD {
        // A return of 0 signals failure, and the reason travels only in the last-error value.
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    });
    EXPECT_EQ(error_code(to_extended_length_form(u"x", true)), ERROR_INVALID_NAME);
}

}  // namespace
}  // namespace tovarn
