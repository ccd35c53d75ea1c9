#pragma once

// Console control for the console launcher, which shares its console with the runtime.

#include "launch_settings.hpp"

namespace tovarn {

// Installs a handler routine (never the process-wide flag that ignores Ctrl+C, which the
// runtime would inherit and then ignore Ctrl+C itself) that keeps the launcher waiting:
//   - Ctrl+C and Ctrl+Break: the launcher is not ended. The runtime, on the same console,
//     gets the same event and decides; when it ends, the launcher ends with its status.
//   - the console's close, a logoff, a shutdown: the routine does not return, so that the
//     launcher lives on for as long as the system allows; when the runtime ends within that
//     time, the launcher ends with its status as after any run, and does not restart it.
extern const ConsoleControl shared_console_control;

}  // namespace tovarn
