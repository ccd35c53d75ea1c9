#include "platform/readable_path_win32.hpp"

#include <climits>
#include <cstdint>
#include <string>

#include "base/module_function.hpp"
#include "base/system_calls.hpp"
#include "base/wide_buffer.hpp"
#include "base/win32.hpp"

namespace tovarn {
namespace {

HMODULE kernel32() { return system_calls.GetModuleHandleW(L"kernel32.dll"); }

}  // namespace

bool ansi_represents_exactly(std::u16string_view units)
{
    if (units.empty()) return true;
    HMODULE module = kernel32();
    if (module == nullptr || units.size() > INT_MAX) return false;
    const auto code_page = TOVARN_FIND_FUNCTION(module, GetACP);
    const auto convert = TOVARN_FIND_FUNCTION(module, WideCharToMultiByte);
    if (code_page == nullptr || convert == nullptr) return false;

    const auto* wide = reinterpret_cast<const wchar_t*>(units.data());
    const int length = static_cast<int>(units.size());
    if (code_page() == CP_UTF8) {
        // UTF-8 takes neither the best-fit flag nor a default character: the call would fail.
        return convert(CP_UTF8, WC_ERR_INVALID_CHARS, wide, length, nullptr, 0, nullptr,
                       nullptr) > 0;
    }
    const int bytes =
        convert(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return false;
    std::string converted(static_cast<std::size_t>(bytes), '\0');
    BOOL used_default = FALSE;
    return convert(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, length, converted.data(), bytes, nullptr,
                   &used_default) == bytes &&
           !used_default;
}

std::optional<NativePath> short_path_form(const NativePath& path)
{
    HMODULE module = kernel32();
    if (module == nullptr) return std::nullopt;
    const auto shorten = TOVARN_FIND_FUNCTION(module, GetShortPathNameW);
    if (shorten == nullptr) return std::nullopt;
    Result<std::u16string> wide = to_wide_terminated(path);
    if (!wide) return std::nullopt;
    // A buffer too small gives the size needed, its terminator included: more than it had.
    Result<std::u16string> short_units =
        fill_wide_buffer([&](char16_t* buffer, std::uint32_t size) -> std::uint32_t {
            return shorten(as_wide(*wide), reinterpret_cast<wchar_t*>(buffer), size);
        });
    if (!short_units || short_units->empty()) return std::nullopt;
    return NativePath{std::move(*short_units)};
}

}  // namespace tovarn
