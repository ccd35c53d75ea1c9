// The splitter by which a launcher that passes its arguments on reads its own command line:
// CommandLineToArgvW's documented rules, checked here case by case; under Wine the same
// splitter is compared with the real CommandLineToArgvW (command_line_roundtrip_test.cpp).
#include "platform/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovarn {
namespace {

using Tokens = std::vector<std::u16string>;

// Half of a surrogate pair on its own is ill-formed UTF-16, yet Windows names and arguments can
// hold it. The tests put it in and expect the same units back, so a splitter that converted
// through UTF-8 or replaced bad units would fail.
const std::u16string lone_high(1, u'\xD800');
const std::u16string lone_low(1, u'\xDC00');

// The text here holds arguments alone, so even its first token follows the argument rules. Whole
// token lists are compared, which makes a lost or extra empty argument a failure too.
TEST(SplitArguments, FollowsTheDocumentedRules)
{
    struct Case {
        const char* what;
        std::u16string text;
        Tokens arguments;
    };
    // Two rows to trace by hand. In a\\\"b c the three backslashes give one, the odd one left
    // makes the mark literal, and the blank then splits: a\"b and c. In "a""" b" the first mark
    // opens quoting, the next two write one mark with quoting still on, and the fourth closes it,
    // so the blank ends a" and b starts a new argument.
    const Case cases[] = {
        {"nothing", u"", {}},
        {"blanks only", u" \t  \t", {}},
        {"blanks at both ends", u"  a \t b\t ", {u"a", u"b"}},
        {"runs of blanks separate once", u"a \t\t  b", {u"a", u"b"}},
        {"an empty argument", u"\"\"", {u""}},
        {"empty arguments among others", u"\"\" a \"\" \"\"", {u"", u"a", u"", u""}},
        {"quotes join blanks", u"\"a b\"\t\"c\td\"", {u"a b", u"c\td"}},
        {"quoting in the middle of an argument", u"a\"b c\"d e", {u"ab cd", u"e"}},
        {"escaped quote", u"a\\\"b", {u"a\"b"}},
        {"even run before a quote: half, and quoting toggles", u"a\\\\\"b c\" d",
         {u"a\\b c", u"d"}},
        {"odd run before a quote: half, and a literal mark", u"a\\\\\\\"b c", {u"a\\\"b", u"c"}},
        {"four before a quote", u"\\\\\\\\\"a b\"", {u"\\\\a b"}},
        {"backslashes not before a quote are literal", u"a\\\\b \\\\server\\share\\ c\\",
         {u"a\\\\b", u"\\\\server\\share\\", u"c\\"}},
        {"trailing backslashes inside quotes", u"\"C:\\my dir\\\\\"", {u"C:\\my dir\\"}},
        {"doubled quote inside quotes gives one mark", u"\"a\"\"b\" c", {u"a\"b", u"c"}},
        {"doubled quote outside quotes is an empty piece", u"a\"\"b", {u"ab"}},
        {"tripled quote inside quotes: one mark, then quoting ends", u"\"a\"\"\" b\"",
         {u"a\"", u"b"}},
        {"documented example: a\"b\"\" c d", u"a\"b\"\" c d", {u"ab\" c d"}},
        {"line ending inside quotes ends the argument", u"a \"b c", {u"a", u"b c"}},
        {"line ending right after an opening quote", u"a \"", {u"a", u""}},
        {"line ending in a backslash run", u"a\\\\", {u"a\\\\"}},
        {"line feed and vertical tab are not blanks", u"a\nb \v", {u"a\nb", u"\v"}},
        {"no-break space is not a blank", u"a\u00A0b", {u"a\u00A0b"}},
        {"unpaired surrogates unit for unit",
         lone_high + u" \"" + lone_low + u" x\" " + lone_low + lone_high,
         {lone_high, lone_low + u" x", lone_low + lone_high}},
        {"paired surrogates", u"\U0001F600 \"\U0001F680\"", {u"\U0001F600", u"\U0001F680"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(split_arguments(c.text), c.arguments);
    }
}

// The name has no escapes: a quoted one runs to the next mark, an unquoted one to the first space
// or tab. It is there even for an empty line, so the result has at least one token.
TEST(SplitCommandLine, ReadsTheProgramNameByItsOwnRule)
{
    struct Case {
        const char* what;
        std::u16string line;
        Tokens tokens;  // the program name first
    };
    // In "C:\a\" b" c the mark after the second backslash closes the name, giving C:\a\. The rest
    // goes by the argument rules: b, then a mark that opens quoting, so the blank and c join it as
    // b c.
    const Case cases[] = {
        {"quoted name, backslashes kept", u"\"C:\\a b\\\\\" x", {u"C:\\a b\\\\", u"x"}},
        {"a quoted name ends at the next mark, escaped or not", u"\"C:\\a\\\" b\" c",
         {u"C:\\a\\", u"b c"}},
        {"arguments start right behind the closing mark", u"\"a\"b c", {u"a", u"b", u"c"}},
        {"quoted name running to the end", u"\"C:\\a b", {u"C:\\a b"}},
        {"empty quoted name", u"\"\" x", {u"", u"x"}},
        {"unquoted name ends at a space", u"C:\\a\\\"b c", {u"C:\\a\\\"b", u"c"}},
        {"unquoted name ends at a tab", u"prog\t\"x y\"", {u"prog", u"x y"}},
        {"a blank first gives an empty name", u" a b", {u"", u"a", u"b"}},
        {"empty line", u"", {u""}},
        {"name alone, trailing blanks", u"\"p\"  \t", {u"p"}},
        {"name with unpaired surrogates", u"\"C:\\" + lone_low + u"\\p.exe\" " + lone_high,
         {u"C:\\" + lone_low + u"\\p.exe", lone_high}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(split_command_line(c.line), c.tokens);
    }
}

// What build_command_line writes, the splitter reads back: the runtime splits the line that
// the launcher built from what it split itself.
TEST(SplitCommandLine, GivesBackWhatBuildCommandLineWrote)
{
    // Each argument strains a rule of the writer: empty, blanks that need quoting, marks,
    // backslashes before a mark or at the end, and units outside ASCII.
    const Tokens arguments = {
        u"", u"a b", u"\t", u"\"", u"a\\\"b", u"C:\\my dir\\", u"C:\\dir\\", u"\\\\\"",
        u"a\nb", lone_high + u"\\", u"Zażółć \"gęślą\" jaźń",
    };
    const std::u16string program = u"C:\\Program Files\\App\\jre\\bin\\javaw.exe";
    const auto line = build_command_line(program, arguments);
    ASSERT_TRUE(line.has_value());
    // The name comes back as the first token, without the marks the builder put around it.
    Tokens expected{program};
    expected.insert(expected.end(), arguments.begin(), arguments.end());
    EXPECT_EQ(split_command_line(*line), expected);
}

}  // namespace
}  // namespace tovarn
