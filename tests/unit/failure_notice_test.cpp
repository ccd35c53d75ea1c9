// The failure box's text: the line about the failed operation, the inserts of the system's
// text that the line can fill, and how the release's text, the line and the report stand
// together.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "failure_notice.hpp"
#include "report/message_inserts.hpp"

namespace tovarn {
namespace {

// message_inserts tells how many inserts a message text has, whether %1 is among them, and whether
// plain strings can fill them. The last is also true of a text with no inserts, so it does not
// show that there is a place for a string.
TEST(MessageInserts, FindsTheInsertsAmongTheEscapes)
{
    struct Case {
        std::u16string_view text;
        std::size_t count;
        bool first;
        bool strings_only;
    };
    // The count alone does not say that %1 is there: "The file %2 is missing." gives 1 and false.
    // In `%1!*s!` the star takes the width from a further argument, so it does not count as a
    // plain string, and neither does a format without its closing `!`.
    const Case cases[] = {
        {u"File not found.", 0, false, true},
        {u"%1 is not a valid Win32 application.", 1, true, true},
        {u"Bad EXE format for %1.", 1, true, true},
        {u"Message 0x%1 not found in file %2.", 2, true, true},
        {u"The file %2 is missing.", 1, false, true},
        // Two digits at most: %100 is %10 and a 0, %1 is not there.
        {u"%100 items", 1, false, true},
        {u"%99 and %1", 2, true, true},
        // Escapes are not inserts, and the 1 after %% is text.
        {u"100%% of %%1, %. %! %0", 0, false, true},
        {u"a lone % at the end %", 0, false, true},
        {u"%1!s! is a string", 1, true, true},
        // Formats that read something other than one string.
        {u"%1!d! files", 1, true, false},
        {u"%1!S! in ANSI", 1, true, false},
        {u"%1!*s! with a width from %2", 2, true, false},
        {u"%2!x! and %1", 2, true, false},
        {u"%1!s unclosed", 1, true, false},
    };
    for (const Case& c : cases) {
        // The texts in the table are ASCII, so narrowing each unit to a char loses nothing.
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        const MessageInserts inserts = message_inserts(c.text);
        EXPECT_EQ(inserts.count, c.count);
        EXPECT_EQ(inserts.first, c.first);
        EXPECT_EQ(inserts.strings_only, c.strings_only);
    }
}

// failure_line writes the operation, the path in parentheses, then a colon and the reason. The
// flag beside the reason's text says that the text already names the path, which then gets no
// parentheses, so it is not shown twice. An empty reason drops the colon too.
TEST(FailureLine, WhatFailedThePathAndWhyOnOneLine)
{
    constexpr std::string_view spawn = "Nie udało się uruchomić procesu Java";
    constexpr std::u16string_view program = u"C:\\Apps\\Żółw\\jre\\bin\\javaw.exe";
    struct Case {
        const char* what;
        std::optional<std::u16string_view> path;
        FailureReason reason;
        std::u16string_view line;
    };
    // A run of line breaks in the reason becomes one space: the `\r\n\r\n` before "The third."
    // gives one, not two.
    const Case cases[] = {
        {"the reason names the path", program,
         {u"C:\\Apps\\Żółw\\jre\\bin\\javaw.exe is not a valid Win32 application.", true},
         u"Nie udało się uruchomić procesu Java: C:\\Apps\\Żółw\\jre\\bin\\javaw.exe is not a valid Win32 "
         u"application."},
        {"the path beside a reason that has no place for it", program, {u"File not found.", false},
         u"Nie udało się uruchomić procesu Java (C:\\Apps\\Żółw\\jre\\bin\\javaw.exe): File not found."},
        {"no path", std::nullopt, {u"Not enough memory.", false},
         u"Nie udało się uruchomić procesu Java: Not enough memory."},
        {"a fixed text", program, {u"batch files are not started by the launcher", false},
         u"Nie udało się uruchomić procesu Java (C:\\Apps\\Żółw\\jre\\bin\\javaw.exe): batch files are not "
         u"started by the launcher"},
        {"a reason of two lines", std::nullopt, {u"The first line.\r\nThe second.\r\n\r\nThe third.", false},
         u"Nie udało się uruchomić procesu Java: The first line. The second. The third."},
        {"no reason", program, {}, u"Nie udało się uruchomić procesu Java (C:\\Apps\\Żółw\\jre\\bin\\javaw.exe)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(failure_line(spawn, c.path, c.reason), c.line);
    }
}

// failure_notice_text sets the parts that are not empty one under another with a blank line
// between. An empty part takes its separator with it, so a report on its own starts at the top.
TEST(FailureNoticeText, TheReleasesTextTheLineAndTheReportsLines)
{
    // The report has a line break at each end, and neither reaches the expected text.
    constexpr std::string_view report = "\nthread 'main' (7) failed at src\\main:40:10:\nNie udało się\n";
    struct Case {
        const char* what;
        std::u16string_view release_text;
        std::u16string_view line;
        std::string_view report;
        std::u16string_view text;
    };
    const Case cases[] = {
        {"all three", u"Zainstaluj ponownie.", u"Nie udało się: Brak pliku.", report,
         u"Zainstaluj ponownie.\n\nNie udało się: Brak pliku.\n\nthread 'main' (7) failed at src\\main:40:10:\n"
         u"Nie udało się"},
        {"no line", u"Zainstaluj ponownie.", u"", report,
         u"Zainstaluj ponownie.\n\nthread 'main' (7) failed at src\\main:40:10:\nNie udało się"},
        {"no text", u"", u"Nie udało się: Brak pliku.", report,
         u"Nie udało się: Brak pliku.\n\nthread 'main' (7) failed at src\\main:40:10:\nNie udało się"},
        {"neither: the report from its first line", u"", u"", "\nthread 'main' (7) failed at x:1:1:\nŻółw\n",
         u"thread 'main' (7) failed at x:1:1:\nŻółw"},
        {"a backtrace stays", u"T", u"L", "\nhead\ntext\nstack backtrace:\n  frame 0: a\nnote: full\n",
         u"T\n\nL\n\nhead\ntext\nstack backtrace:\n  frame 0: a\nnote: full"},
        {"beyond the Basic Multilingual Plane", u"🐢", u"", "\n🐢 \\u{a0}\n", u"🐢\n\n🐢 \\u{a0}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(failure_notice_text(c.release_text, c.line, c.report), c.text);
    }
}

}  // namespace
}  // namespace tovarn
