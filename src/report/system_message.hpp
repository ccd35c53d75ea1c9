#pragma once

#include <cstdint>
#include <string>

#include "base/failure.hpp"

namespace tovarn {

// The system's text for a Windows error code, from FormatMessageW, as UTF-8 without its
// trailing white space; when the system has no text, or none that is valid UTF-16, a text
// that names the code ("OS Error 2 (...)").
[[nodiscard]] std::string system_message(std::int32_t code);

// The two descriptions of describe.hpp, with the system's texts.
[[nodiscard]] std::string error_detail(const Failure& failure);
[[nodiscard]] std::string error_text(const Failure& failure);

}  // namespace tovarn
