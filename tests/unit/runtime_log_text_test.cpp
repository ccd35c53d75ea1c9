// The run marker and the names that Windows takes for devices.

#include <gtest/gtest.h>

#include <string>

#include "platform/runtime_log_text.hpp"

namespace tovarn {
namespace {

TEST(RunMarker, DateTimeAndProcessIdInFixedForm)
{
    struct Case {
        LocalTime time;
        std::uint32_t process_id;
        std::string line;
    };
    const Case cases[] = {
        {{2026, 3, 5, 14, 7, 9}, 4242, "--- 2026-03-05 14:07:09 launcher process 4242 starts the runtime ---\n"},
        {{1999, 12, 31, 23, 59, 59}, 0, "--- 1999-12-31 23:59:59 launcher process 0 starts the runtime ---\n"},
        {{987, 1, 1, 0, 0, 0}, 4294967295u,
         "--- 0987-01-01 00:00:00 launcher process 4294967295 starts the runtime ---\n"},
        {{30827, 10, 2, 5, 4, 3}, 8, "--- 30827-10-02 05:04:03 launcher process 8 starts the runtime ---\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run_marker(c.time, c.process_id), c.line);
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

}  // namespace
}  // namespace tovarn
