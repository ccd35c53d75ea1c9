// The child splits its command line by the rules of CommandLineToArgvW; these tests hand
// the built command lines to the real one and expect the program and the arguments back.
#include "platform/command_line.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "platform/win32.hpp"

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
    if (got == expected) return {};
    return "line " + visible({*built}) + "\n  expected " + visible(expected) + "\n  got      " +
           visible(got);
}

const std::u16string program_with_space = u"C:\\Program Files\\TovarnLauncher\\jre\\bin\\javaw.exe";

TEST(CommandLineRoundTrip, HardArguments)
{
    const std::u16string lone_high(1, u'\xD800');
    const std::u16string lone_low(1, u'\xDFFF');
    struct Case {
        const char* what;
        Tokens arguments;
    };
    const Case cases[] = {
        {"none", {}},
        {"the launcher's own",
         {u"-cp", u"C:\\Program Files\\TovarnLauncher\\lib\\*", u"qv.molvex.qv.zavodesktop.Launcher"}},
        {"empty ones", {u"", u"", u"x", u""}},
        {"spaces", {u" ", u"  a  b  ", u"a b"}},
        {"tabs", {u"\t", u"a\tb", u"\t\t"}},
        {"quotes", {u"\"", u"\"\"", u"a\"b", u"\"a b\"", u"\" \"\"\""}},
        {"backslashes before quotes",
         {u"\\\"", u"\\\\\"", u"\\\\\\\"", u"a\\\\\\\\\"b c", u"\\\"\\\"\\\\\""}},
        {"backslashes at the end",
         {u"\\", u"\\\\", u"C:\\my dir\\", u"C:\\dir\\", u"a b\\\\\\", u"\\ \\"}},
        {"backslashes alone in the middle", {u"a\\b", u"a\\\\b c", u"\\\\server\\share"}},
        {"line feeds and vertical tabs", {u"\n", u"a\nb", u"\n \n", u"\v", u"a\r\nb"}},
        {"paired surrogates", {u"\U0001F600", u"a \U0001F600\"", u"\U00010000\\"}},
        {"lone surrogates",
         {lone_high, lone_low, lone_low + lone_high, u"a " + lone_high + u"\"\\", lone_high + u"\\"}},
        {"non-ASCII", {u"Zażółć gęślą jaźń", u"\u00A0", u"\u3000x", u"\uFEFF", u"\uFFFF"}},
    };
    const std::u16string programs[] = {program_with_space, u"D:\\Apps\\jre\\bin\\javaw.exe",
                                       u"C:\\Zażółć\\jre\\bin\\javaw.exe"};
    for (const std::u16string& program : programs) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const std::string mismatch = round_trip_mismatch(program, c.arguments);
            EXPECT_TRUE(mismatch.empty()) << mismatch;
        }
    }
}

// Arguments put together from pieces that matter to the splitting rules, weighted towards
// quotes and runs of backslashes, which interact.
class ArgumentGenerator {
public:
    explicit ArgumentGenerator(std::uint64_t seed) : random_(seed) {}

    Tokens arguments()
    {
        Tokens list(below(6));
        for (std::u16string& argument : list) argument = one_argument();
        return list;
    }

    const std::u16string& program() { return programs_[below(std::size(programs_))]; }

private:
    std::size_t below(std::size_t bound)
    {
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_);
    }

    std::u16string one_argument()
    {
        std::u16string argument;
        const std::size_t pieces = below(8) == 0 ? 0 : below(12);
        for (std::size_t i = 0; i < pieces; ++i) argument += pieces_[below(std::size(pieces_))];
        return argument;
    }

    std::mt19937_64 random_;
    const std::u16string pieces_[22] = {
        u" ", u" ", u"\t", u"\"", u"\"", u"\"", u"\\", u"\\", u"\\", u"\\\\\\", u"\n", u"\v",
        u"a", u"Z", u"*", u"=", u"ł", u"\u00A0", u"\U0001F600", std::u16string(1, u'\xD83D'),
        std::u16string(1, u'\xDE00'), u"-cp",
    };
    // Realistic paths: a program path holds no quotation mark, and the first token is split
    // by its own rule (everything up to the next quotation mark).
    const std::u16string programs_[5] = {
        program_with_space,
        u"D:\\Apps\\TovarnLauncher\\jre\\bin\\javaw.exe",
        u"C:\\Użytkownicy\\Łukasz\\Gry i programy\\jre\\bin\\javaw.exe",
        u"\\\\server\\share\\Tovarn Launcher\\jre\\bin\\javaw.exe",
        u"C:\\" + std::u16string(1, u'\xDC00') + u"\\jre\\bin\\javaw.exe",
    };
};

TEST(CommandLineRoundTrip, GeneratedArgumentLists)
{
    constexpr std::size_t list_count = 100'000;
    constexpr std::size_t shown = 5;
    ArgumentGenerator generator(0x70'56'41'52'4E'2D'31ULL);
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
