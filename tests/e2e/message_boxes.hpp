#pragma once

// Finding a program's message box as a person would see it: a top-level dialog window of
// the process (class #32770) on the test's own desktop, its title, the text of its Static
// control with the id 0xFFFF (the box's other Static is its icon), and pressing OK.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>

namespace tovarn::e2e::boxes {

struct Box {
    HWND window = nullptr;
    std::wstring title;
    std::wstring text;
};

inline std::wstring window_text(HWND window)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The process's message box now, if it shows one. A box is made hidden and filled in (its
// title, its texts) before it is shown: until it is visible its title and text may still be
// empty, so only a visible one counts.
inline std::optional<Box> box_of(DWORD process_id)
{
    struct Search {
        DWORD process_id;
        HWND found = nullptr;
    } search{process_id};
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto* s = reinterpret_cast<Search*>(context);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t name[16] = {};
            if (owner == s->process_id && IsWindowVisible(window) && GetClassNameW(window, name, 16) > 0 &&
                std::wstring_view(name) == L"#32770") {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) return std::nullopt;
    Box box{search.found, window_text(search.found), {}};
    if (HWND text = GetDlgItem(search.found, 0xFFFF)) box.text = window_text(text);
    return box;
}

// Waits until the process shows its message box, and gives it; nothing when the process
// ends first or the bound passes. WaitForInputIdle returns once the box's own message loop
// waits for input; a process that has no message queue (yet) makes it return at once, so
// the search goes on with waits on the process, which end early when it does.
inline std::optional<Box> wait_for_box(DWORD process_id, HANDLE process, DWORD bound_ms)
{
    const ULONGLONG deadline = GetTickCount64() + bound_ms;
    WaitForInputIdle(process, bound_ms);
    for (;;) {
        if (std::optional<Box> box = box_of(process_id)) return box;
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) return std::nullopt;
        if (WaitForSingleObject(process, static_cast<DWORD>(std::min<ULONGLONG>(20, deadline - now))) ==
            WAIT_OBJECT_0) {
            return box_of(process_id);
        }
    }
}

// Whether the window is, or becomes within the bound, the foreground window. A box is made
// visible before it is activated, so a watcher that has just found it may still see the
// desktop in the foreground for a moment.
inline bool becomes_foreground(HWND window, DWORD bound_ms)
{
    const ULONGLONG deadline = GetTickCount64() + bound_ms;
    while (GetForegroundWindow() != window) {
        if (GetTickCount64() >= deadline || !IsWindow(window)) return false;
        Sleep(1);
    }
    return true;
}

// Presses OK, as a click would.
inline bool dismiss(const Box& box) { return PostMessageW(box.window, WM_COMMAND, IDOK, 0) != FALSE; }

// Watches the process until it ends (or the bound passes): whether it ever showed a box,
// looked for as often as the process lets the watch wake. Every box found is dismissed, so
// that a launcher that shows one does not wait for ever.
inline bool showed_a_box_until_it_ended(DWORD process_id, HANDLE process, DWORD bound_ms)
{
    const ULONGLONG deadline = GetTickCount64() + bound_ms;
    bool showed = false;
    for (;;) {
        if (std::optional<Box> box = box_of(process_id)) {
            showed = true;
            dismiss(*box);
        }
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) return showed;
        if (WaitForSingleObject(process, static_cast<DWORD>(std::min<ULONGLONG>(10, deadline - now))) ==
            WAIT_OBJECT_0) {
            return showed;
        }
    }
}

}  // namespace tovarn::e2e::boxes
