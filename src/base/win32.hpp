#pragma once

// The one header that includes <windows.h>; portable headers never include it.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0A00
#endif

#include <windows.h>
#include <winternl.h>

#include <string>
#include <string_view>

// ntdll exports this, but the mingw-w64 headers do not declare it.
extern "C" NTSYSAPI NTSTATUS NTAPI NtWriteFile(HANDLE file, HANDLE event, PIO_APC_ROUTINE apc_routine,
                                               PVOID apc_context, PIO_STATUS_BLOCK io_status,
                                               PVOID buffer, ULONG length,
                                               PLARGE_INTEGER byte_offset, PULONG key);

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide strings are UTF-16");

namespace tovarn {

// Every file the launcher opens, it opens sharing reading, writing and deletion, so that it
// stands in no other program's way.
inline constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Portable code holds UTF-16 as char16_t; Win32 takes the same units as wchar_t.
inline const wchar_t* as_wide(const std::u16string& text)
{
    return reinterpret_cast<const wchar_t*>(text.c_str());
}
inline wchar_t* as_wide(std::u16string& text)
{
    return reinterpret_cast<wchar_t*>(text.data());
}
inline std::u16string_view from_wide(const wchar_t* units, std::size_t count)
{
    return {reinterpret_cast<const char16_t*>(units), count};
}

}  // namespace tovarn
