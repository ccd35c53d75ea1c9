/*
 * Checks how arguments and a program path become one Windows command line, with expected strings
 * written out unit by unit. One group appends a single argument to a line that already has text;
 * the other builds a whole line from a program and its arguments. Both report an embedded NUL as a
 * failure value, which a shared helper compares with the fixed InvalidInput message.
 */
#include "platform/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace tovarn {
namespace {

// The failure must be exactly the fixed InvalidInput text, not merely some failure.
void expect_nul_failure(const Failure& failure)
{
    // The pointer is null when the failure holds another form. ASSERT_NE then leaves this helper,
    // so the lines below do not read through null, but the calling test goes on.
    const auto* fixed = std::get_if<FixedMessageFailure>(&failure.form);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->category, ErrorCategory::InvalidInput);
    EXPECT_EQ(fixed->text, "nul byte found in provided data");
}

// Marks inside an argument are escaped whether or not it is quoted; they do not by themselves
// cause quoting. Neither does a line feed or vertical tab.
TEST(AppendArgument, QuotesOnlyForSpaceTabOrEmptyAndEscapesQuotes)
{
    struct Case {
        const char* what;
        std::u16string argument;
        std::u16string written;
    };
    const Case cases[] = {
        {"empty", u"", u"\"\""},
        {"plain", u"abc", u"abc"},
        {"quote, unquoted", u"a\"b", u"a\\\"b"},
        {"backslash and quote", u"a\\\"b", u"a\\\\\\\"b"},
        {"two backslashes and quote", u"a\\\\\"b", u"a\\\\\\\\\\\"b"},
        {"quote alone", u"\"", u"\\\""},
        {"trailing backslash, quoted", u"C:\\my dir\\", u"\"C:\\my dir\\\\\""},
        {"trailing backslash, unquoted", u"C:\\dir\\", u"C:\\dir\\"},
        {"two trailing backslashes, unquoted", u"C:\\dir\\\\", u"C:\\dir\\\\"},
        {"two trailing backslashes, quoted", u"a b\\\\", u"\"a b\\\\\\\\\""},
        {"inner backslashes, quoted", u"a\\\\b c", u"\"a\\\\b c\""},
        {"quotes inside quoted", u"a \"b\"", u"\"a \\\"b\\\"\""},
        {"escaped quote then trailing backslash", u"\"x \\", u"\"\\\"x \\\\\""},
        {"space alone", u" ", u"\" \""},
        {"tab", u"a\tb", u"\"a\tb\""},
        {"line feed", u"a\nb", u"a\nb"},
        {"vertical tab", u"a\vb", u"a\vb"},
        {"no-break space", u"a\u00A0b", u"a\u00A0b"},
        {"paired surrogates", u"\U0001F600", u"\U0001F600"},
        {"lone surrogates", std::u16string{u'\xD800', u'x', u'\xDC00'},
         std::u16string{u'\xD800', u'x', u'\xDC00'}},
        {"class path with a space", u"C:\\Program Files\\TovarnLauncher\\lib\\*",
         u"\"C:\\Program Files\\TovarnLauncher\\lib\\*\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Appended after what is already there, which stays untouched.
        std::u16string command_line = u"x ";
        ASSERT_TRUE(append_argument(command_line, c.argument).has_value());
        EXPECT_EQ(command_line, u"x " + c.written);
    }
}

TEST(AppendArgument, RefusesNulAndLeavesTheLineAsItWas)
{
    // The NUL stands alone, in the middle, and at the end of an argument that needs quoting. In
    // the last case an opening mark and three units could already be written before the NUL is
    // met.
    const std::u16string arguments[] = {
        std::u16string(1, u'\0'),
        std::u16string{u'a', u'\0', u'b'},
        std::u16string{u'a', u' ', u'b', u'\0'},
    };
    for (const std::u16string& argument : arguments) {
        // The line starts with text, so both a leftover piece and a cleared line would show.
        std::u16string command_line = u"\"p\"";
        const auto appended = append_argument(command_line, argument);
        ASSERT_FALSE(appended.has_value());
        expect_nul_failure(appended.error());
        EXPECT_EQ(command_line, u"\"p\"");
    }
}

// The program is quoted in every row, unlike an argument, which is quoted only when it needs to
// be: D:\Apps\TovarnLauncher\lib\* stays bare while the path under Program Files gets marks.
TEST(BuildCommandLine, GivesTheExactUnits)
{
    struct Case {
        const char* what;
        std::u16string program;
        std::vector<std::u16string> arguments;
        std::u16string expected;
    };
    const Case cases[] = {
        {"installed under a folder with a space",
         u"C:\\Program Files\\TovarnLauncher\\jre\\bin\\javaw.exe",
         {u"-cp", u"C:\\Program Files\\TovarnLauncher\\lib\\*", u"qv.molvex.qv.zavodesktop.Launcher"},
         u"\"C:\\Program Files\\TovarnLauncher\\jre\\bin\\javaw.exe\" -cp "
         u"\"C:\\Program Files\\TovarnLauncher\\lib\\*\" qv.molvex.qv.zavodesktop.Launcher"},
        {"installed under a folder without a space",
         u"D:\\Apps\\TovarnLauncher\\jre\\bin\\javaw.exe",
         {u"-cp", u"D:\\Apps\\TovarnLauncher\\lib\\*", u"qv.molvex.qv.zavodesktop.Launcher"},
         u"\"D:\\Apps\\TovarnLauncher\\jre\\bin\\javaw.exe\" -cp "
         u"D:\\Apps\\TovarnLauncher\\lib\\* qv.molvex.qv.zavodesktop.Launcher"},
        {"program without a space is quoted too", u"C:\\x.exe", {}, u"\"C:\\x.exe\""},
        // The program's units are taken as they are: no escaping, no doubling.
        {"program units unchanged", u"C:\\a b\\", {}, u"\"C:\\a b\\\""},
        {"program with a lone surrogate", std::u16string{u'C', u':', u'\\', u'\xD800'}, {},
         std::u16string{u'"', u'C', u':', u'\\', u'\xD800', u'"'}},
        {"one space between tokens, empty ones too", u"p", {u"", u"a", u""},
         u"\"p\" \"\" a \"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto built = build_command_line(c.program, c.arguments);
        ASSERT_TRUE(built.has_value());
        EXPECT_EQ(*built, c.expected);
        // The terminating NUL lies just past size(), where a call that takes a plain pointer
        // expects it.
        EXPECT_EQ(built->c_str()[built->size()], u'\0');
    }
}

TEST(BuildCommandLine, RefusesAnArgumentWithNul)
{
    // The braces list the units one by one, so the NUL is part of the string; a plain literal
    // would stop before it. One bad argument fails the whole line, although -cp before it is fine.
    const std::vector<std::u16string> arguments = {u"-cp", std::u16string{u'a', u'\0'}};
    const auto built = build_command_line(u"C:\\jre\\bin\\javaw.exe", arguments);
    ASSERT_FALSE(built.has_value());
    expect_nul_failure(built.error());
}

}  // namespace
}  // namespace tovarn
