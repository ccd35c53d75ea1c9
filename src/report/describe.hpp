#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "function_ref.hpp"
#include "report/failure.hpp"

namespace tovarn {

// The system's text for a Windows error code, as UTF-8.
using MessageLookup = FunctionRef<std::string(std::int32_t code)>;

// The quoted form of a UTF-8 text: in double quotes, with quotes, backslashes, control
// characters, Grapheme_Extend marks and non-printable characters escaped.
[[nodiscard]] std::string quoted(std::string_view text);

// The structured description ("Os { code: 2, kind: NotFound, message: \"...\" }") and the
// plain one ("... (os error 2)"), with the system text from `lookup`.
[[nodiscard]] std::string describe_detail(const Failure& failure, MessageLookup lookup);
[[nodiscard]] std::string describe_text(const Failure& failure, MessageLookup lookup);

// Windows side (system_message.cpp): the same, with the text from FormatMessageW.
[[nodiscard]] std::string system_message(std::int32_t code);
[[nodiscard]] std::string error_detail(const Failure& failure);
[[nodiscard]] std::string error_text(const Failure& failure);

}  // namespace tovarn
