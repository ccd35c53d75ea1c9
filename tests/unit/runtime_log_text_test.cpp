// The lines about a run, the offset from UTC, the names that Windows takes for devices and
// the final form of the log's name.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/runtime_log_text.hpp"

namespace tovarn {
namespace {

TEST(RunMarker, DateTimeOffsetAndProcessIdInFixedForm)
{
    struct Case {
        LocalTime time;
        std::uint32_t process_id;
        std::string line;
    };
    const Case cases[] = {
        {{2026, 3, 5, 14, 7, 9, 60}, 4242, "--- 2026-03-05 14:07:09 +01:00 launcher process 4242 starts the runtime ---\n"},
        {{1999, 12, 31, 23, 59, 59}, 0, "--- 1999-12-31 23:59:59 +00:00 launcher process 0 starts the runtime ---\n"},
        {{987, 1, 1, 0, 0, 0, -210}, 4294967295u,
         "--- 0987-01-01 00:00:00 -03:30 launcher process 4294967295 starts the runtime ---\n"},
        {{30827, 10, 2, 5, 4, 3, 345}, 8, "--- 30827-10-02 05:04:03 +05:45 launcher process 8 starts the runtime ---\n"},
        {{2026, 12, 31, 17, 14, 45, 840}, 292, "--- 2026-12-31 17:14:45 +14:00 launcher process 292 starts the runtime ---\n"},
        {{2026, 12, 31, 17, 14, 45, -720}, 292, "--- 2026-12-31 17:14:45 -12:00 launcher process 292 starts the runtime ---\n"},
        {{2026, 12, 31, 17, 14, 45, -30}, 292, "--- 2026-12-31 17:14:45 -00:30 launcher process 292 starts the runtime ---\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run_marker(c.time, c.process_id), c.line);
    }
}

TEST(RunEndLine, ExitStatusInDecimalAndHexadecimalAndWhatFollows)
{
    const LocalTime time{2026, 12, 31, 17, 14, 45, 60};
    const std::string head = "--- 2026-12-31 17:14:45 +01:00 launcher process 292: the runtime ended with exit status ";
    struct Case {
        std::uint32_t exit_code;
        RunFollowUp follow_up;
        std::string tail;
    };
    const Case cases[] = {
        {0, RunFollowUp::End, "0 (0x00000000); the launcher ends ---\n"},
        {75, RunFollowUp::Restart, "75 (0x0000004B); it is started again ---\n"},
        {75, RunFollowUp::RestartBoundReached, "75 (0x0000004B); the restart bound is reached and the launcher ends ---\n"},
        {0xC0000005u, RunFollowUp::End, "3221225477 (0xC0000005); the launcher ends ---\n"},
        {0xFFFFFFFFu, RunFollowUp::Restart, "4294967295 (0xFFFFFFFF); it is started again ---\n"},
        {0x0ABCDEF1u, RunFollowUp::End, "180150001 (0x0ABCDEF1); the launcher ends ---\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exit_code);
        EXPECT_EQ(run_end_line(time, 292, c.exit_code, c.follow_up), head + c.tail);
    }
}

TEST(UtcOffset, LocalMinusUtcAcrossDaysMonthsAndYears)
{
    struct Case {
        const char* what;
        LocalTime local;
        LocalTime utc;
        std::int16_t minutes;
    };
    const Case cases[] = {
        {"UTC itself", {2026, 3, 5, 14, 7, 9}, {2026, 3, 5, 14, 7, 9}, 0},
        {"an hour east", {2026, 3, 5, 15, 7, 9}, {2026, 3, 5, 14, 7, 9}, 60},
        {"three and a half hours west", {2026, 3, 5, 10, 37, 9}, {2026, 3, 5, 14, 7, 9}, -210},
        {"east, into the next day", {2026, 3, 6, 0, 52, 0}, {2026, 3, 5, 19, 7, 0}, 345},
        {"west, back into the last year", {2025, 12, 31, 14, 0, 0}, {2026, 1, 1, 0, 0, 0}, -600},
        {"east, over the 29th of February", {2024, 3, 1, 1, 0, 0}, {2024, 2, 29, 11, 0, 0}, 840},
        {"east, over the 28th of February", {2026, 3, 1, 1, 0, 0}, {2026, 2, 28, 11, 0, 0}, 840},
        {"west, back over the 1st of March of a year without a 29th", {2100, 2, 28, 12, 0, 0}, {2100, 3, 1, 0, 0, 0}, -720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(utc_offset_minutes(c.local, c.utc), c.minutes);
    }
}

TEST(FinalNameOf, TheRootInItsFinalFormThenTheRestOfThePath)
{
    struct Case {
        std::u16string_view path;
        std::u16string_view root_final;
        std::optional<std::u16string> name;
    };
    const Case cases[] = {
        {u"C:\\Users\\Łukasz\\zolw.log", u"\\\\?\\C:\\", u"\\\\?\\C:\\Users\\Łukasz\\zolw.log"},
        {u"\\\\?\\C:\\Users\\zolw.log", u"\\\\?\\C:\\", u"\\\\?\\C:\\Users\\zolw.log"},
        {u"C:\\", u"\\\\?\\C:\\", u"\\\\?\\C:\\"},
        // A substituted drive stands for a folder, a mapped one for a share.
        {u"X:\\logs\\zolw.log", u"\\\\?\\C:\\Dane\\", u"\\\\?\\C:\\Dane\\logs\\zolw.log"},
        {u"H:\\logs\\zolw.log", u"\\\\?\\UNC\\srv\\home", u"\\\\?\\UNC\\srv\\home\\logs\\zolw.log"},
        {u"\\\\srv\\share\\logs\\zolw.log", u"\\\\?\\UNC\\srv\\share\\", u"\\\\?\\UNC\\srv\\share\\logs\\zolw.log"},
        {u"\\\\?\\UNC\\srv\\share\\zolw.log", u"\\\\?\\UNC\\srv\\share\\", u"\\\\?\\UNC\\srv\\share\\zolw.log"},
        {u"\\\\?\\Volume{1b3}\\zolw.log", u"\\\\?\\D:\\", u"\\\\?\\D:\\zolw.log"},
        // No root of its own to put in its final form.
        {u"C:zolw.log", u"\\\\?\\C:\\", std::nullopt},
        {u"\\zolw.log", u"\\\\?\\C:\\", std::nullopt},
        {u"zolw.log", u"\\\\?\\C:\\", std::nullopt},
        {u"\\\\.\\C:\\zolw.log", u"\\\\?\\C:\\", std::nullopt},
        {u"\\\\srv\\share", u"\\\\?\\UNC\\srv\\share\\", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        EXPECT_EQ(final_name_of(c.path, c.root_final), c.name);
    }
}

TEST(NamesADevice, AnyComponentThatWindowsReadsAsADevice)
{
    struct Case {
        std::u16string_view path;
        bool device;
    };
    const Case cases[] = {
        {u"C:\\Logs\\zolw.log", false},
        {u"C:\\Logs\\CON", true},
        {u"C:\\Logs\\con.log", true},
        {u"C:\\Logs\\Nul .txt", true},
        {u"C:\\Logs\\PRN.a.b", true},
        {u"C:\\AUX\\zolw.log", true},
        {u"C:/Logs/aux", true},
        {u"\\\\srv\\share\\COM1.log", true},
        {u"C:\\Logs\\lpt9", true},
        {u"C:\\Logs\\COM\u00B9", true},
        {u"C:\\Logs\\LPT\u00B3.log", true},
        {u"C:\\Logs\\conin$", true},
        {u"C:\\Logs\\CONOUT$.txt", true},
        {u"C:\\Logs\\COM0", true},
        {u"C:\\Logs\\COM10", false},
        {u"C:\\Logs\\LPT\u00B4", false},
        {u"C:\\Logs\\CONSOLE.log", false},
        {u"C:\\Logs\\auxiliary\\x", false},
        {u"C:\\Logs\\.con", false},
        {u"C:\\Logs\\ con", false},
        {u"\\\\.\\NUL", true},
        {u"\\\\.\\pipe\\zolw", true},
        {u"//./COM1", true},
        {u"\\\\?\\C:\\Logs\\zolw.log", false},
        {u"\\\\?\\C:\\Logs\\NUL", true},
        {u"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        EXPECT_EQ(names_a_device(c.path), c.device);
    }
}

TEST(VerbatimNameOf, ThePathInTheFormOfFinalNames)
{
    struct Case {
        std::u16string_view path;
        std::optional<std::u16string> name;
    };
    const Case cases[] = {
        {u"C:\\Users\\Łukasz\\zolw.log", u"\\\\?\\C:\\Users\\Łukasz\\zolw.log"},
        {u"c:\\", u"\\\\?\\c:\\"},
        {u"\\\\srv\\share\\logs\\zolw.log", u"\\\\?\\UNC\\srv\\share\\logs\\zolw.log"},
        {u"\\\\?\\C:\\Users\\zolw.log", u"\\\\?\\C:\\Users\\zolw.log"},
        {u"\\\\?\\UNC\\srv\\share\\zolw.log", u"\\\\?\\UNC\\srv\\share\\zolw.log"},
        {u"C:zolw.log", std::nullopt},
        {u"\\\\.\\C:\\zolw.log", std::nullopt},
        {u"zolw.log", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        EXPECT_EQ(verbatim_name_of(c.path), c.name);
    }
}

}  // namespace
}  // namespace tovarn
