#pragma once

// Argument lists that are hard to carry through a command line: a table of hand-picked
// ones, and generated ones. Shared by the round trip through CommandLineToArgvW and the
// end-to-end forwarding tests.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace tovarn::testing {

struct ArgumentList {
    const char* what;
    std::vector<std::u16string> arguments;
};

inline std::vector<ArgumentList> hard_argument_lists()
{
    const std::u16string lone_high(1, u'\xD800');
    const std::u16string lone_low(1, u'\xDFFF');
    return {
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
}

// Generated lists: pieces that matter to the splitting rules, weighted towards quotes and
// runs of backslashes, which interact.
class ArgumentGenerator {
public:
    explicit ArgumentGenerator(std::uint64_t seed) : random_(seed) {}

    // Up to five arguments, some of them empty.
    std::vector<std::u16string> arguments()
    {
        std::vector<std::u16string> list(below(6));
        for (std::u16string& argument : list) argument = one_argument();
        return list;
    }

    // Realistic program paths: a program path holds no quotation mark, and the first token
    // is split by its own rule (everything up to the next quotation mark).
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
    const std::u16string programs_[5] = {
        u"C:\\Program Files\\TovarnLauncher\\jre\\bin\\javaw.exe",
        u"D:\\Apps\\TovarnLauncher\\jre\\bin\\javaw.exe",
        u"C:\\Użytkownicy\\Łukasz\\Gry i programy\\jre\\bin\\javaw.exe",
        u"\\\\server\\share\\Tovarn Launcher\\jre\\bin\\javaw.exe",
        u"C:\\" + std::u16string(1, u'\xDC00') + u"\\jre\\bin\\javaw.exe",
    };
};

}  // namespace tovarn::testing
