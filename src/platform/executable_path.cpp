#include "platform/executable_path.hpp"

#include <cstdint>

#include "base/system_calls.hpp"
#include "base/wide_buffer.hpp"

namespace tovarn {

Result<NativePath> current_executable_path()
{
    TOVARN_TRY(std::u16string&& units,
               fill_wide_buffer([](char16_t* buffer, std::uint32_t size) -> std::uint32_t {
                   // The NULL module is the process's own executable.
                   return system_calls.GetModuleFileNameW(
                       nullptr, reinterpret_cast<wchar_t*>(buffer), size);
               }));
    return NativePath{std::move(units)};
}

}  // namespace tovarn
