/* The smallest launcher that does the job: its own folder, the runtime's path, the same
   command line as the real launcher's, one CreateProcessW, a wait, exit. No environment
   block, no standard handles, no checks beyond what keeps it from crashing. It is the
   yardstick that the real launcher is compared with. */
#include <windows.h>

static WCHAR folder[32768];
static WCHAR program[32768];
static WCHAR command_line[32768 * 2 + 64];

static WCHAR* append(WCHAR* to, const WCHAR* text)
{
    while (*text) *to++ = *text++;
    *to = 0;
    return to;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR arguments, int show)
{
    (void)instance; (void)previous; (void)arguments; (void)show;

    DWORD length = GetModuleFileNameW(NULL, folder, 32768);
    if (length == 0 || length >= 32768) return 101;
    while (length > 0 && folder[length - 1] != L'\\') --length;
    if (length > 0) --length;
    folder[length] = 0;

    int has_space = 0;
    for (const WCHAR* at = folder; *at; ++at) has_space |= (*at == L' ' || *at == L'\t');

    append(append(program, folder), L"\\jre\\bin\\javaw.exe");

    WCHAR* end = append(append(append(command_line, L"\""), program), L"\" -cp ");
    if (has_space) end = append(end, L"\"");
    end = append(append(end, folder), L"\\lib\\*");
    if (has_space) end = append(end, L"\"");
    append(end, L" qv.molvex.qv.zavodesktop.Launcher");

    STARTUPINFOW startup = {0};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child;
    if (!CreateProcessW(program, command_line, NULL, NULL, FALSE, 0, NULL, NULL, &startup,
                        &child)) {
        return 101;
    }
    WaitForSingleObject(child.hProcess, INFINITE);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    return 0;
}
