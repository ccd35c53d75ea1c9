#include "platform/readable_path_win32.hpp"

#include <climits>
#include <cstdint>
#include <string>

#include "base/module_function.hpp"
#include "base/system_calls.hpp"
#include "base/wide_buffer.hpp"

namespace tovarn {

ReadablePathCalls readable_path_calls;

namespace {

// The table with every entry filled, or none when kernel32 lacks one of them.
const ReadablePathCalls* calls()
{
    ReadablePathCalls& table = readable_path_calls;
    if (table.GetACP == nullptr || table.WideCharToMultiByte == nullptr ||
        table.GetShortPathNameW == nullptr) {
        HMODULE kernel32 = system_calls.GetModuleHandleW(L"kernel32.dll");
        if (kernel32 == nullptr) return nullptr;
        if (table.GetACP == nullptr) table.GetACP = TOVARN_FIND_FUNCTION(kernel32, GetACP);
        if (table.WideCharToMultiByte == nullptr) {
            table.WideCharToMultiByte = TOVARN_FIND_FUNCTION(kernel32, WideCharToMultiByte);
        }
        if (table.GetShortPathNameW == nullptr) {
            table.GetShortPathNameW = TOVARN_FIND_FUNCTION(kernel32, GetShortPathNameW);
        }
        if (table.GetACP == nullptr || table.WideCharToMultiByte == nullptr ||
            table.GetShortPathNameW == nullptr) {
            return nullptr;
        }
    }
    return &table;
}

}  // namespace

bool ansi_represents_exactly(std::u16string_view units)
{
    if (units.empty()) return true;
    const ReadablePathCalls* found = calls();
    if (found == nullptr || units.size() > INT_MAX) return false;
    const auto* wide = reinterpret_cast<const wchar_t*>(units.data());
    const int length = static_cast<int>(units.size());
    if (found->GetACP() == CP_UTF8) {
        // UTF-8 takes no best-fit flag and no default character: the call fails for them.
        return found->WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, length, nullptr, 0,
                                          nullptr, nullptr) > 0;
    }
    const int bytes = found->WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, length,
                                                 nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return false;
    std::string converted(static_cast<std::size_t>(bytes), '\0');
    BOOL used_default = FALSE;
    return found->WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, length, converted.data(),
                                      bytes, nullptr, &used_default) == bytes &&
           !used_default;
}

std::optional<NativePath> short_path_form(const NativePath& path)
{
    const ReadablePathCalls* found = calls();
    if (found == nullptr) return std::nullopt;
    Result<std::u16string> wide = to_wide_terminated(path);
    if (!wide) return std::nullopt;
    // Too small a buffer: the size it needs, its terminator included, which is more than the
    // size it was given.
    Result<std::u16string> short_units =
        fill_wide_buffer([&](char16_t* buffer, std::uint32_t size) -> std::uint32_t {
            return found->GetShortPathNameW(as_wide(*wide), reinterpret_cast<wchar_t*>(buffer),
                                            size);
        });
    if (!short_units || short_units->empty()) return std::nullopt;
    return NativePath{std::move(*short_units)};
}

}  // namespace tovarn
