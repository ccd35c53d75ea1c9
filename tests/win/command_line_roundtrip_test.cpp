// The child splits its command line by the rules of CommandLineToArgvW; these tests hand
// the built command lines to the real one, and to the launcher's own splitter (which reads
// the launcher's command line when a release passes its arguments on), and expect the
// program and the arguments back from both.
#include "platform/command_line.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "argument_lists.hpp"
#include "base/win32.hpp"

#include <shellapi.h>

namespace tovarn {
namespace {

using Tokens = std::vector<std::u16string>;

Tokens split(const std::u16string& command_line)
{
    int count = 0;
    LPWSTR* split_line = ::CommandLineToArgvW(as_wide(command_line), &count);
    if (split_line == nullptr) return {u"<CommandLineToArgvW failed>"};
    Tokens tokens;
    for (int i = 0; i < count; ++i) {
        tokens.emplace_back(reinterpret_cast<const char16_t*>(split_line[i]));
    }
    ::LocalFree(split_line);
    return tokens;
}

// Units outside printable ASCII as \u{XXXX}; each token in brackets.
std::string visible(const Tokens& tokens)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::u16string& token : tokens) {
        text += '[';
        for (char16_t unit : token) {
            if (unit >= 0x20 && unit < 0x7F) {
                text += static_cast<char>(unit);
            } else {
                text += "\\u{";
                for (int shift = 12; shift >= 0; shift -= 4) text += digits[(unit >> shift) & 0xF];
                text += '}';
            }
        }
        text += ']';
    }
    return text;
}

// Empty when the command line splits back into exactly the program and the arguments;
// otherwise a description of the difference.
std::string round_trip_mismatch(const std::u16string& program, const Tokens& arguments)
{
    const auto built = build_command_line(program, arguments);
    if (!built) return "refused: " + visible(arguments);
    Tokens expected{program};
    expected.insert(expected.end(), arguments.begin(), arguments.end());
    const Tokens got = split(*built);
    const Tokens ours = split_command_line(*built);
    if (got == expected && ours == expected) return {};
    return "line " + visible({*built}) + "\n  expected " + visible(expected) +
           "\n  CommandLineToArgvW " + visible(got) + "\n  split_command_line " + visible(ours);
}

const std::u16string program_with_space = u"C:\\Program Files\\TovarnLauncher\\jre\\bin\\javaw.exe";

TEST(CommandLineRoundTrip, HardArguments)
{
    const std::u16string programs[] = {program_with_space, u"D:\\Apps\\jre\\bin\\javaw.exe",
                                       u"C:\\Zażółć\\jre\\bin\\javaw.exe"};
    for (const std::u16string& program : programs) {
        for (const testing::ArgumentList& c : testing::hard_argument_lists()) {
            SCOPED_TRACE(c.what);
            const std::string mismatch = round_trip_mismatch(program, c.arguments);
            EXPECT_TRUE(mismatch.empty()) << mismatch;
        }
    }
}

// Lines that no build_command_line writes: the two splitters agree on them all the same.
// Left out: two quotation marks in a row inside quotes. The C runtime's documented rule,
// which split_command_line follows, reads one literal mark and stays in quotes; Wine's
// CommandLineToArgvW reads the mark and leaves quotes. build_command_line never writes that
// pair (it escapes every mark), so the runtime reads what the launcher passes on either way.
TEST(CommandLineRoundTrip, SplittersAgreeOnRawLines)
{
    const std::u16string lone(1, u'\xDC00');
    const std::u16string_view programs[] = {u"\"C:\\a b\\p.exe\"", u"p.exe", u"\"C:\\a\\\"",
                                            u"\"\"", u"\"p\"x", u""};
    const std::u16string tails[] = {
        u"", u" ", u" \t ", u" a  \t b ", u" \"\"", u" \"\" \"\"", u" a\"b c\"d", u" a\\\"b",
        u" a\\\\\"b c\" d", u" a\\\\\\\"b", u" \\\\server\\share\\ x\\", u" \"C:\\my dir\\\\\"",
        u" a\"\"b", u" a \"b c", u" a \"", u" a\nb \v", u" " + lone + u"\"x " + lone,
        u" \U0001F600\"\t\"",
    };
    for (std::u16string_view program : programs) {
        for (const std::u16string& tail : tails) {
            const std::u16string line = std::u16string(program) + tail;
            // For an empty line CommandLineToArgvW names the running program instead.
            if (line.empty()) continue;
            EXPECT_EQ(visible(split_command_line(line)), visible(split(line))) << visible({line});
        }
    }
}

TEST(CommandLineRoundTrip, GeneratedArgumentLists)
{
    constexpr std::size_t list_count = 100'000;
    constexpr std::size_t shown = 5;
    testing::ArgumentGenerator generator(0x70'56'41'52'4E'2D'31ULL);
    std::size_t mismatches = 0;
    for (std::size_t i = 0; i < list_count; ++i) {
        const std::u16string& program = generator.program();
        const std::string mismatch = round_trip_mismatch(program, generator.arguments());
        if (mismatch.empty()) continue;
        if (++mismatches <= shown) std::cout << "mismatch " << mismatches << ": " << mismatch << '\n';
    }
    std::cout << "argument lists: " << list_count << ", mismatches: " << mismatches << '\n';
    EXPECT_EQ(mismatches, 0u);
}

}  // namespace
}  // namespace tovarn
