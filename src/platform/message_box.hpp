#pragma once

#include <string_view>

namespace tovarn {

// Shows a modal message box with the error icon, one OK button and the given title and
// text, in the foreground, and waits until it is dismissed; a text that reads from right to
// left is shown in that reading order, aligned to the right. user32 is loaded for it, from
// the system folder only, and only now. The box is shown only on a window station that
// someone can see: on one that is not visible (a service's, a scheduled task's with no
// user logged on) it would wait for ever for a click that cannot come. Gives whether the
// box was shown; false when the station is not visible, when its flags cannot be read,
// when user32 or one of its functions is missing, or when MessageBoxW fails (without a
// display, say).
bool show_message_box(std::u16string_view title, std::u16string_view text, bool right_to_left);

}  // namespace tovarn
