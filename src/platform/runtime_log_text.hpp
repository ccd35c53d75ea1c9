#pragma once

// The texts and names of the runtime's log that need no system: the lines that mark each
// run's start and end, the names that Windows takes for a device rather than a file, and
// the form in which Windows names the log's file once it is open.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovarn {

// A local date and time, as the system's clock gives it, with the local time's offset from
// UTC in minutes (east of Greenwich positive).
struct LocalTime {
    std::uint16_t year;
    std::uint16_t month;
    std::uint16_t day;
    std::uint16_t hour;
    std::uint16_t minute;
    std::uint16_t second;
    std::int16_t utc_offset_minutes = 0;
};

// The local time's offset from UTC, in minutes, from the same moment read as local time and
// as UTC: whole minutes, as every time zone is.
[[nodiscard]] std::int16_t utc_offset_minutes(const LocalTime& local, const LocalTime& utc);

// What follows a run of the runtime.
enum class RunFollowUp {
    End,                  // the launcher ends
    Restart,              // the runtime ended with the restart code and is started again
    RestartBoundReached,  // it asked for a restart once too often in a row: the launcher ends
};

// The line the launcher appends to the log before each start of the runtime, so that a
// reader can tell the runs apart:
// "--- 2026-03-05 14:07:09 +01:00 launcher process 4242 starts the runtime ---" and a line
// feed.
[[nodiscard]] std::string run_marker(const LocalTime& time, std::uint32_t process_id);

// Whether Windows takes a file or folder name for a device: its name before its first dot,
// without the spaces at its end, is CON, PRN, AUX, NUL, CONIN$, CONOUT$, or COM or LPT with
// a digit (0 to 9, ¹, ² or ³), in any letter case of ASCII. The configure step has the same
// rule (tovarn_device_name, cmake/input_rules.cmake); one table of cases,
// tests/rules/device_names.inc, holds both to it.
[[nodiscard]] bool is_device_name(std::u16string_view name);

// The line it appends once the runtime has ended: its exit status, in decimal and in
// hexadecimal, and what follows, as in
// "--- 2026-03-05 14:09:51 +01:00 launcher process 4242: the runtime ended with exit status
// 75 (0x0000004B); it is started again ---" (one line) and a line feed.
[[nodiscard]] std::string run_end_line(const LocalTime& time, std::uint32_t process_id,
                                       std::uint32_t exit_code, RunFollowUp follow_up);

// Whether the path names a device, or goes through a name that Windows takes for one: a
// \\.\ path, or a component that is a device name. A log there would be no file: output sent
// to a console, a printer or a serial port, or a file that ordinary tools cannot remove.
[[nodiscard]] bool names_a_device(std::u16string_view path);

// The name that GetFinalPathNameByHandleW gives a file at `path` (a full path with one `\`
// between its components, short names expanded) when nothing on the way is a link: the
// path with its root (drive or share, and the `\` after it) replaced by `root_final`, the
// name Windows gives that root (\\?\C:\ for C:\, and for a substituted or mapped drive the
// folder or share it stands for). Nothing when the path has no such root.
[[nodiscard]] std::optional<std::u16string> final_name_of(std::u16string_view path,
                                                          std::u16string_view root_final);

// The same for a root that is a drive or share of its own, named as it is: the path in the
// verbatim form of those names (\\?\C:\..., \\?\UNC\server\share\...).
[[nodiscard]] std::optional<std::u16string> verbatim_name_of(std::u16string_view path);

}  // namespace tovarn
