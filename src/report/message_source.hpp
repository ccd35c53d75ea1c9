#pragma once

#include <cstdint>

#include "base/system_calls.hpp"
#include "base/win32.hpp"

namespace tovarn {

// Codes with this bit are NTSTATUS values carried as Windows error codes; their texts are
// in ntdll's message table, under the code without the bit.
inline constexpr std::uint32_t ntstatus_facility_bit = 0x10000000;

// Where FormatMessageW finds the text of a code: the system's messages, or ntdll's for an
// NTSTATUS value, whose id is then the code without the bit.
[[gnu::always_inline]] inline void find_message_source(DWORD& flags, LPCVOID& source, std::uint32_t& id)
{
    if ((id & ntstatus_facility_bit) != 0) {
        if (HMODULE ntdll = system_calls.GetModuleHandleW(L"NTDLL.DLL"); ntdll != nullptr) {
            id &= ~ntstatus_facility_bit;
            flags |= FORMAT_MESSAGE_FROM_HMODULE;
            source = ntdll;
        }
    }
}

}  // namespace tovarn
