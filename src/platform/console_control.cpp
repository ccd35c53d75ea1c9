#include "platform/console_control.hpp"

#include <atomic>

namespace tovarn {

ConsoleCalls console_calls;

namespace {

std::atomic<bool> console_closing{false};

// Runs on a thread that the system starts for each event.
BOOL WINAPI on_console_event(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // Once a routine returns from one of these, the system ends the process at once,
        // with a status of its own. So this one never returns: the main thread, still
        // waiting for the runtime, ends the process with the runtime's status when it ends,
        // or the system ends it when the time it allows is up.
        console_closing.store(true);
        for (;;) Sleep(INFINITE);
    default:
        return FALSE;
    }
}

void install()
{
    console_closing.store(false);
    // It fails only when the handler list cannot grow; the launcher then stays as any
    // console program is, ended by Ctrl+C, and the runtime still gets the event.
    (void)console_calls.SetConsoleCtrlHandler(on_console_event, TRUE);
}

bool closing() { return console_closing.load(); }

// The count is 0 only when the launcher has no console; a buffer too small for the whole
// list still gives the count.
std::uint32_t runtime_creation_flags()
{
    DWORD process_id = 0;
    return console_calls.GetConsoleProcessList(&process_id, 1) != 0 ? 0 : DETACHED_PROCESS;
}

}  // namespace

const ConsoleControl shared_console_control{install, closing, runtime_creation_flags};

}  // namespace tovarn
