/*
 * Formats a system message twice: first with its inserts left as they stand, so that
 * message_inserts can judge whether filling them is sound, then with an argument for every number
 * an insert can have. The first pass also gives the length from which the second buffer is sized.
 * A failure or a refusal at either step gives nullopt, never a half-filled text.
 */
#include "report/filled_message.hpp"

#include <algorithm>

#include "base/system_calls.hpp"
#include "base/win32.hpp"
#include "report/message_inserts.hpp"
#include "report/message_source.hpp"
#include "report/unicode_tables.hpp"

namespace tovarn {
namespace {

constexpr DWORD message_buffer_units = 2048;

// What FormatMessageW writes at most into a caller's buffer: 64 KiB.
constexpr std::size_t max_formatted_units = 32 * 1024;

}  // namespace

std::optional<std::u16string> system_message_with_path(std::int32_t code, std::u16string_view path)
{
    DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM;
    LPCVOID source = nullptr;
    auto id = static_cast<std::uint32_t>(code);
    find_message_source(flags, source, id);

    // The text with its inserts as they stand, to see which it has.
    wchar_t plain[message_buffer_units] = {};
    const DWORD plain_count = system_calls.FormatMessageW(flags | FORMAT_MESSAGE_IGNORE_INSERTS, source, id, 0,
                                                          plain, message_buffer_units, nullptr);
    if (plain_count == 0) return std::nullopt;
    // The count is also the length to read, so it is held to the buffer's size.
    const MessageInserts inserts = message_inserts(from_wide(plain, std::min(plain_count, message_buffer_units)));
    if (!inserts.first || !inserts.strings_only) return std::nullopt;
    // Each insert grows the text by at most what it reads beyond its own sequence.
    const std::size_t most = plain_count + inserts.count * (path.size() + 1) + 1;
    // For "%1 is not %2" and the path "a.exe", most is 12 + 2 * 6 + 1 = 25, and the filled text
    // takes 15.
    if (most > max_formatted_units) return std::nullopt;

    // The view may lack a terminator, which FormatMessageW needs to find the path's end; the copy
    // must outlive the second call.
    const std::u16string terminated_path(path);
    // Room for the percent sign, two digits and the terminator that the zero fill leaves.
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
        // Insert n reads element n - 1.
        arguments[number - 1] = reinterpret_cast<DWORD_PTR>(sequence);
    }
    std::u16string filled(most, u'\0');
    const DWORD count = system_calls.FormatMessageW(flags | FORMAT_MESSAGE_ARGUMENT_ARRAY, source, id, 0,
                                                    as_wide(filled), static_cast<DWORD>(filled.size()),
                                                    reinterpret_cast<va_list*>(arguments));
    if (count == 0) return std::nullopt;
    filled.resize(std::min<std::size_t>(count, filled.size()));
    while (!filled.empty() && is_white_space(filled.back())) filled.pop_back();
    return filled;
}

}  // namespace tovarn
