#include "report/filled_message.hpp"

#include <algorithm>

#include "base/system_calls.hpp"
#include "base/win32.hpp"
#include "report/message_inserts.hpp"

namespace tovarn {
namespace {

// What FormatMessageW writes at most into a caller's buffer: 64 KiB.
constexpr std::size_t max_formatted_units = 32 * 1024;

}  // namespace

std::optional<std::u16string> message_with_path(std::u16string_view message, std::u16string_view path)
{
    const MessageInserts inserts = message_inserts(message);
    if (!inserts.first || !inserts.strings_only) return std::nullopt;
    // Each insert grows the text by at most what it reads beyond its own sequence.
    const std::size_t most = message.size() + inserts.count * (path.size() + 1) + 1;
    if (most > max_formatted_units) return std::nullopt;

    const std::u16string definition(message);
    const std::u16string terminated_path(path);
    wchar_t sequences[max_message_insert][4] = {};
    DWORD_PTR arguments[max_message_insert] = {};
    arguments[0] = reinterpret_cast<DWORD_PTR>(as_wide(terminated_path));
    for (int number = 2; number <= max_message_insert; ++number) {
        wchar_t* sequence = sequences[number - 1];
        sequence[0] = L'%';
        if (number < 10) {
            sequence[1] = static_cast<wchar_t>(L'0' + number);
        } else {
            sequence[1] = static_cast<wchar_t>(L'0' + number / 10);
            sequence[2] = static_cast<wchar_t>(L'0' + number % 10);
        }
        arguments[number - 1] = reinterpret_cast<DWORD_PTR>(sequence);
    }
    std::u16string filled(most, u'\0');
    const DWORD count = system_calls.FormatMessageW(
        FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, as_wide(definition), 0, 0,
        as_wide(filled), static_cast<DWORD>(filled.size()), reinterpret_cast<va_list*>(arguments));
    if (count == 0) return std::nullopt;
    filled.resize(std::min<std::size_t>(count, filled.size()));
    return filled;
}

}  // namespace tovarn
