// Fuzz target: append_argument, build_command_line, and the splitter that reads a command
// line back (split_arguments, split_command_line).
//
// Input: lines (see fuzz_input.hpp); the first is the program, the rest are arguments. The
// whole input, line feeds included, is also taken as one raw command line.
//
// Invariants:
//   1. build_command_line fails exactly when an argument holds a NUL unit, and then with
//      InvalidInput "nul byte found in provided data"; so does append_argument for that
//      argument.
//   2. Otherwise the line is '"', the program's units unchanged, '"', then for each
//      argument one space and what append_argument writes for it; and the string's own
//      terminator is the NUL that follows.
//   3. An argument is written in quotes exactly when it is empty or holds a space or a tab.
//   4. Split back by the splitter, each argument's text gives exactly that argument, and
//      the whole line gives exactly the argument list after the program token, which is the
//      program itself when it holds no quotation mark (the program is never escaped, so one
//      with a quotation mark cannot round-trip).
//   5. The line holds no NUL unit when the program holds none.
//   6. Passing arguments on is stable: whatever raw line a launcher is started with, the
//      arguments it splits from it, written after a program by build_command_line, split
//      back to exactly themselves.
//
// The splitter is the launcher's own, so that only one exists; before fuzzing it is held to
// the documented examples below, and under Wine it is compared with the real
// CommandLineToArgvW (tests/win/command_line_roundtrip_test.cpp).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "platform/command_line.hpp"

namespace {

using namespace tovarn;
using tovarn::fuzz::check;
using tovarn::fuzz::decode_fields;
using tovarn::fuzz::decode_units;
using tovarn::fuzz::show;

bool is_nul_failure(const Failure& failure)
{
    const auto* fixed = std::get_if<FixedMessageFailure>(&failure.form);
    return fixed != nullptr && fixed->category == ErrorCategory::InvalidInput &&
           fixed->text == nul_in_provided_data.text;
}

std::string show_all(const std::vector<std::u16string>& list)
{
    std::string text;
    for (const std::u16string& item : list)
        text += show(item) + "\n";
    return text;
}

// Microsoft's documented examples, so that a fault in the splitter shows as itself before
// it can hide or invent one in the round trips below.
void check_splitter()
{
    struct Case {
        std::u16string_view line;
        std::vector<std::u16string> arguments;
    };
    const Case cases[] = {
        {uR"("abc" d e)", {u"abc", u"d", u"e"}},
        {uR"(a\\b d"e f"g h)", {uR"(a\\b)", u"de fg", u"h"}},
        {uR"(a\\\"b c d)", {uR"(a\"b)", u"c", u"d"}},
        {uR"(a\\\\"b c" d e)", {uR"(a\\b c)", u"d", u"e"}},
        {uR"(a"b"" c d)", {uR"(ab" c d)"}},
        {u"  \t ", {}},
        {u"\"unterminated \\\" x", {u"unterminated \" x"}},
    };
    for (const Case& c : cases) {
        check(split_arguments(c.line) == c.arguments,
              "the splitter follows the documented examples", [&] { return show(c.line); });
    }
    check(split_command_line(uR"("C:\a b\\" x)") ==
              std::vector<std::u16string>{uR"(C:\a b\\)", u"x"},
          "the program token ends at the next quotation mark");
    check(split_command_line(u"C:\\a\\\"b c") == std::vector<std::u16string>{u"C:\\a\\\"b", u"c"},
          "an unquoted program token ends at a space");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    check_splitter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // 6: a raw line, split as the launcher splits its own, passed on and split again.
    {
        const std::u16string raw = decode_units(data, size);
        const std::vector<std::u16string> tokens = split_command_line(raw);
        const std::vector<std::u16string> forwarded(tokens.begin() + 1, tokens.end());
        const std::u16string runtime = u"C:\\App\\jre\\bin\\javaw.exe";
        auto passed_on = build_command_line(runtime, forwarded);
        if (passed_on) {
            std::vector<std::u16string> again = split_command_line(*passed_on);
            again.erase(again.begin());
            check(again == forwarded, "arguments passed on split back to themselves",
                  [&] { return show(raw) + "\n" + show(*passed_on); });
        } else {
            check(raw.find(u'\0') != std::u16string::npos,
                  "only a NUL unit stops arguments from being passed on",
                  [&] { return show(raw); });
        }
    }

    std::vector<std::u16string> fields = decode_fields(data, size);
    const std::u16string program = std::move(fields.front());
    const std::vector<std::u16string> arguments(fields.begin() + 1, fields.end());

    bool any_nul = false;
    std::u16string expected = u"\"" + program + u"\"";
    for (const std::u16string& argument : arguments) {
        std::u16string written;
        auto appended = append_argument(written, argument);
        const bool has_nul = argument.find(u'\0') != std::u16string::npos;
        if (has_nul) {
            check(!appended && is_nul_failure(appended.error()),
                  "append_argument refuses a NUL with the fixed failure",
                  [&] { return show(argument); });
            any_nul = true;
            continue;
        }
        check(appended.has_value(), "append_argument accepts an argument without NUL",
              [&] { return show(argument); });

        const bool must_quote =
            argument.empty() || argument.find_first_of(u" \t") != std::u16string::npos;
        check(!written.empty() && must_quote == (written.front() == u'"') &&
                  (!must_quote || (written.size() >= 2 && written.back() == u'"')),
              "quoted exactly when empty or holding a space or tab",
              [&] { return show(argument) + " -> " + show(written); });
        if (!must_quote) {
            check(written.find_first_of(u" \t") == std::u16string::npos,
                  "an unquoted argument holds no blank", [&] { return show(written); });
        }
        const std::vector<std::u16string> back = split_arguments(written);
        check(back.size() == 1 && back.front() == argument, "one argument splits back to itself",
              [&] { return show(argument) + " -> " + show(written) + " -> " + show_all(back); });
        expected += u' ';
        expected += written;
    }

    auto built = build_command_line(program, arguments);
    if (any_nul) {
        check(!built && is_nul_failure(built.error()),
              "build_command_line refuses an argument with NUL",
              [&] { return show_all(arguments); });
        return 0;
    }
    check(built.has_value(), "build_command_line accepts arguments without NUL",
          [&] { return show_all(arguments); });
    const std::u16string& line = *built;
    check(line == expected, "the line is the quoted program and each appended argument",
          [&] { return show(line) + "\nexpected " + show(expected); });
    check(line.c_str()[line.size()] == u'\0', "the line is NUL-terminated");
    if (program.find(u'\0') == std::u16string::npos) {
        check(line.find(u'\0') == std::u16string::npos, "no NUL inside the line",
              [&] { return show(line); });
    }

    // What follows the program's closing quotation mark, split as arguments.
    const std::u16string_view rest = std::u16string_view(line).substr(program.size() + 2);
    check(split_arguments(rest) == arguments, "the arguments split back exactly",
          [&] { return show(line) + "\n" + show_all(split_arguments(rest)); });

    if (program.find(u'"') == std::u16string::npos) {
        std::vector<std::u16string> all{program};
        all.insert(all.end(), arguments.begin(), arguments.end());
        check(split_command_line(line) == all,
              "the whole line splits back to program and arguments",
              [&] { return show(line) + "\n" + show_all(split_command_line(line)); });
    }
    return 0;
}
