#pragma once

#include <cstdint>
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

}  // namespace tovarn
