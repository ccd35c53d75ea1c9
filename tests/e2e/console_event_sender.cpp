// Sends a console control event to every process on another process's console, as a user's
// Ctrl+C or Ctrl+Break on that console does.
//
// Usage: console_event_sender <process id> <event: 0 for Ctrl+C, 1 for Ctrl+Break>
// Exit status: 0 when the event was sent; otherwise the error of the call that failed, plus
// 0x10000 for AttachConsole and 0x20000 for GenerateConsoleCtrlEvent.

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#define UNICODE
#include <windows.h>
#include <shellapi.h>

#include <cwchar>

int main()
{
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc != 3) return 0x30000;
    const DWORD process_id = std::wcstoul(argv[1], nullptr, 10);
    const DWORD event = std::wcstoul(argv[2], nullptr, 10);
    FreeConsole();
    if (!AttachConsole(process_id)) return static_cast<int>(0x10000 | GetLastError());
    // The sender is on that console too, and is not to be ended by the event it sends. Its
    // own flag only: a process it started would inherit it, and it starts none.
    SetConsoleCtrlHandler(nullptr, TRUE);
    if (!GenerateConsoleCtrlEvent(event, 0)) return static_cast<int>(0x20000 | GetLastError());
    return 0;
}
