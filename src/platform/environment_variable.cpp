#include "platform/environment_variable.hpp"

#include <cstdint>

#include "base/system_calls.hpp"
#include "base/wide_buffer.hpp"

namespace tovarn {

std::optional<std::u16string> environment_variable(std::u16string_view name)
{
    if (name.find(u'\0') != std::u16string_view::npos) return std::nullopt;
    const std::u16string terminated(name);
    // A value that does not fit comes back as the units it needs, its terminator included:
    // more than the size given, which fill_wide_buffer takes as the size to try next.
    Result<std::u16string> value =
        fill_wide_buffer([&](char16_t* buffer, std::uint32_t size) -> std::uint32_t {
            return system_calls.GetEnvironmentVariableW(
                as_wide(terminated), reinterpret_cast<wchar_t*>(buffer), size);
        });
    // ERROR_ENVVAR_NOT_FOUND says the variable is not set; whatever else keeps the value
    // from being read leaves it unknown, which a template takes the same way.
    if (!value) return std::nullopt;
    return std::move(*value);
}

}  // namespace tovarn
