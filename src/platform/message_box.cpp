#include "platform/message_box.hpp"

#include <string>

#include "base/module_function.hpp"
#include "base/system_calls.hpp"
#include "base/win32.hpp"

namespace tovarn {

bool show_message_box(std::u16string_view title, std::u16string_view text, bool right_to_left)
{
    // LOAD_LIBRARY_SEARCH_SYSTEM32: never a user32.dll planted beside the launcher. A
    // system without that flag (Windows 7 before KB2533623) refuses the call: no box. The
    // module stays loaded until the process ends; once a window has been made, user32 is
    // not given back.
    HMODULE user32 =
        system_calls.LoadLibraryExW(L"user32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (user32 == nullptr) return false;
    const auto station_of = TOVARN_FIND_FUNCTION(user32, GetProcessWindowStation);
    const auto information = TOVARN_FIND_FUNCTION(user32, GetUserObjectInformationW);
    const auto message_box = TOVARN_FIND_FUNCTION(user32, MessageBoxW);
    if (station_of == nullptr || information == nullptr || message_box == nullptr) return false;

    // A station whose visibility cannot be told is taken as one that nobody sees.
    HWINSTA station = station_of();
    USEROBJECTFLAGS flags{};
    DWORD needed = 0;
    if (station == nullptr || !information(station, UOI_FLAGS, &flags, sizeof flags, &needed)) {
        return false;
    }
    if ((flags.dwFlags & WSF_VISIBLE) == 0) return false;

    const std::u16string terminated_title(title);
    const std::u16string terminated_text(text);
    UINT type = MB_OK | MB_ICONERROR | MB_SETFOREGROUND;
    if (right_to_left) type |= MB_RTLREADING | MB_RIGHT;
    // 0 when the box could not be made; Wine without an X display gives -1.
    return message_box(nullptr, as_wide(terminated_text), as_wide(terminated_title), type) > 0;
}

}  // namespace tovarn
