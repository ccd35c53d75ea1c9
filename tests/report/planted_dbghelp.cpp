// A dbghelp.dll to put beside a program: it says so on standard error when it is loaded.
// The report must never load it.

#include "base/win32.hpp"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        constexpr char marker[] = "planted dbghelp.dll loaded\n";
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), marker, sizeof(marker) - 1, &written, nullptr);
    }
    return TRUE;
}
