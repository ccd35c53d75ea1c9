#include "report/system_message.hpp"

#include <cstdint>
#include <string>

#include "base/system_calls.hpp"
#include "base/unicode.hpp"
#include "base/win32.hpp"
#include "report/describe.hpp"
#include "report/message_source.hpp"
#include "report/unicode_tables.hpp"

namespace tovarn {

namespace {

constexpr DWORD message_buffer_units = 2048;

constexpr std::string_view fallback_prefix = "OS Error ";
constexpr std::string_view format_failed_middle = " (FormatMessageW() returned error ";
constexpr std::string_view format_failed_end = ")";
constexpr std::string_view invalid_utf16_end = " (FormatMessageW() returned invalid UTF-16)";

std::string lookup_system_message(std::int32_t code)
{
    return system_message(code);
}

}  // namespace

std::string system_message(std::int32_t code)
{
    wchar_t buffer[message_buffer_units] = {};
    DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    LPCVOID source = nullptr;
    auto id = static_cast<std::uint32_t>(code);
    find_message_source(flags, source, id);
    const auto shown_code = static_cast<std::int32_t>(id);

    // Language 0: Windows picks the language, normally the user's interface language.
    const DWORD count =
        system_calls.FormatMessageW(flags, source, id, 0, buffer, message_buffer_units, nullptr);
    if (count == 0) {
        const auto error = static_cast<std::int32_t>(::GetLastError());
        std::string out(fallback_prefix);
        out += signed_decimal(shown_code);
        out += format_failed_middle;
        out += signed_decimal(error);
        out += format_failed_end;
        return out;
    }

    // Trailing White_Space is removed from the units before they are converted: every
    // White_Space character is a single unit outside the surrogate range, so the result is
    // the same as trimming the converted text, and an unpaired surrogate is never trimmed
    // away.
    std::u16string_view units = from_wide(buffer, count < message_buffer_units ? count
                                                                               : message_buffer_units);
    while (!units.empty() && is_white_space(units.back())) units.remove_suffix(1);

    std::optional<std::string> text = utf16_to_utf8_strict(units);
    if (!text) {
        std::string out(fallback_prefix);
        out += signed_decimal(shown_code);
        out += invalid_utf16_end;
        return out;
    }
    return std::move(*text);
}

std::string error_detail(const Failure& failure)
{
    return describe_detail(failure, lookup_system_message);
}

std::string error_text(const Failure& failure)
{
    return describe_text(failure, lookup_system_message);
}

}  // namespace tovarn
