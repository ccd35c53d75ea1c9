// Holds a launcher's message box on the screen for its picture (tools/dialog-picture): starts
// the launcher, waits until its box is up, says so by writing the box's place on the screen
// to the ready file ("left top right bottom", in pixels), waits until the go file exists,
// then presses OK and waits for the launcher's end. A GUI program, so that no console window
// of its own comes into the picture.
//
// Usage: box_shot <launcher.exe> <ready file> <go file>

#include "message_boxes.hpp"

#include <shellapi.h>

#include <string>

namespace {

bool exists(const wchar_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

int run(const wchar_t* launcher, const wchar_t* ready, const wchar_t* go)
{
    std::wstring line = L"\"" + std::wstring(launcher) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(launcher, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child)) {
        return 2;
    }
    const std::optional<tovarn::e2e::boxes::Box> box =
        tovarn::e2e::boxes::wait_for_box(child.dwProcessId, child.hProcess, 60000);
    if (!box) return 3;
    RECT place{};
    GetWindowRect(box->window, &place);
    const std::string where = std::to_string(place.left) + " " + std::to_string(place.top) + " " +
                             std::to_string(place.right) + " " + std::to_string(place.bottom) + "\n";
    // Written aside and then renamed, so that the script never reads it half written.
    const std::wstring part = std::wstring(ready) + L".part";
    HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 4;
    DWORD written = 0;
    const bool whole = WriteFile(file, where.data(), static_cast<DWORD>(where.size()), &written, nullptr) &&
                       written == where.size();
    CloseHandle(file);
    if (!whole || !MoveFileExW(part.c_str(), ready, MOVEFILE_REPLACE_EXISTING)) return 4;
    // The picture's script is a Unix shell: a file is what both sides see.
    for (int waited = 0; !exists(go); waited += 100) {
        if (waited > 120000) return 5;
        Sleep(100);
    }
    tovarn::e2e::boxes::dismiss(*box);
    WaitForSingleObject(child.hProcess, 60000);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc != 4) return 1;
    const int status = run(argv[1], argv[2], argv[3]);
    LocalFree(argv);
    return status;
}
