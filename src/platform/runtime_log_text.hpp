#pragma once

// The texts and names of the runtime's log that need no system: the line that marks each
// run, and the names that Windows takes for a device rather than a file.

#include <cstdint>
#include <string>
#include <string_view>

namespace tovarn {

// A local date and time, as the system's clock gives it.
struct LocalTime {
    std::uint16_t year;
    std::uint16_t month;
    std::uint16_t day;
    std::uint16_t hour;
    std::uint16_t minute;
    std::uint16_t second;
};

// The line the launcher appends to the log before the runtime starts, so that a reader can
// tell the runs apart: "--- 2026-03-05 14:07:09 launcher process 4242 starts the runtime ---"
// and a line feed.
[[nodiscard]] std::string run_marker(const LocalTime& time, std::uint32_t process_id);

// Whether Windows takes a file or folder name for a device: its name before its first dot,
// without the spaces at its end, is CON, PRN, AUX, NUL, CONIN$, CONOUT$, or COM or LPT with
// a digit (0 to 9, ¹, ² or ³), in any letter case of ASCII. The configure step has the same
// rule (tovarn_device_name, cmake/input_rules.cmake); one table of cases,
// tests/rules/device_names.inc, holds both to it.
[[nodiscard]] bool is_device_name(std::u16string_view name);

// Whether the path names a device, or goes through a name that Windows takes for one: a
// \\.\ path, or a component that is a device name. A log there would be no file: output sent
// to a console, a printer or a serial port, or a file that ordinary tools cannot remove.
[[nodiscard]] bool names_a_device(std::u16string_view path);

}  // namespace tovarn
