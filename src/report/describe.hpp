#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/failure.hpp"
#include "base/function_ref.hpp"

namespace tovarn {

// The system's text for a Windows error code, as UTF-8.
using MessageLookup = FunctionRef<std::string(std::int32_t code)>;

// The quoted form of a UTF-8 text: in double quotes, with quotes, backslashes, control
// characters, Grapheme_Extend marks and non-printable characters escaped.
[[nodiscard]] std::string quoted(std::string_view text);

// Exact matches for the usual argument types, so that std::quoted (found by argument-
// dependent lookup wherever <iomanip> is visible) never wins overload resolution.
[[nodiscard]] inline std::string quoted(const std::string& text)
{
    return quoted(std::string_view(text));
}
[[nodiscard]] inline std::string quoted(const char* text)
{
    return quoted(std::string_view(text));
}

// The structured description ("Os { code: 2, kind: NotFound, message: \"...\" }") and the
// plain one ("... (os error 2)"), with the system text from `lookup`.
[[nodiscard]] std::string describe_detail(const Failure& failure, MessageLookup lookup);
[[nodiscard]] std::string describe_text(const Failure& failure, MessageLookup lookup);

// A signed 32-bit value in decimal, "-" before a negative one, no leading zeros.
[[nodiscard]] std::string signed_decimal(std::int32_t value);

// UTF-16 to UTF-8, strictly: nothing when the units hold an unpaired surrogate.
[[nodiscard]] std::optional<std::string> utf16_to_utf8_strict(std::u16string_view units);

// One code point as UTF-8 into `out`, which holds at least max_utf8_bytes; returns the
// number of bytes written. Allocates nothing, so a report about memory can use it.
inline constexpr std::size_t max_utf8_bytes = 4;
std::size_t encode_utf8(char32_t code_point, char* out);

// Windows side (system_message.cpp): the same, with the text from FormatMessageW.
[[nodiscard]] std::string system_message(std::int32_t code);
[[nodiscard]] std::string error_detail(const Failure& failure);
[[nodiscard]] std::string error_text(const Failure& failure);

}  // namespace tovarn
