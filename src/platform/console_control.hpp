#pragma once

// Console control for the console launcher, which shares its console with the runtime.

#include "base/win32.hpp"
#include "platform/launch_request.hpp"

namespace tovarn {

// Installs a handler routine (never the process-wide flag that ignores Ctrl+C, which the
// runtime would inherit and then ignore Ctrl+C itself) that keeps the launcher waiting:
//   - Ctrl+C and Ctrl+Break: the launcher is not ended. The runtime, on the same console,
//     gets the same event and decides; when it ends, the launcher ends with its status.
//   - the console's close, a logoff, a shutdown: the routine does not return, so that the
//     launcher lives on for as long as the system allows; when the runtime ends within that
//     time, the launcher ends with its status as after any run, and does not restart it.
// A launcher without a console starts the runtime detached (DETACHED_PROCESS): the system
// would otherwise give that console program a new console, and on Windows its window.
extern const ConsoleControl shared_console_control;

// The calls of console control, the console launcher's entries of the system call table
// (system_calls.hpp): apart, so that only its image imports them. A test replaces them as
// it replaces those.
struct ConsoleCalls {
    decltype(&::SetConsoleCtrlHandler) SetConsoleCtrlHandler = ::SetConsoleCtrlHandler;
    decltype(&::GetConsoleProcessList) GetConsoleProcessList = ::GetConsoleProcessList;
};

extern ConsoleCalls console_calls;

}  // namespace tovarn
