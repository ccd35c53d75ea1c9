#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "base/system_calls.hpp"

namespace tovarn::testing {

// Replaces one entry of the system call table for the lifetime of the object, so a test
// can make a call fail or record its arguments, and puts the real one back afterwards.
template <class Call>
class ScopedCall {
public:
    ScopedCall(Call& entry, Call replacement) : entry_(entry), saved_(entry)
    {
        entry_ = replacement;
    }
    ~ScopedCall() { entry_ = saved_; }
    ScopedCall(const ScopedCall&) = delete;
    ScopedCall& operator=(const ScopedCall&) = delete;

    // The real call, for a replacement that only watches.
    [[nodiscard]] Call real() const { return saved_; }

private:
    Call& entry_;
    Call saved_;
};

template <class Call, class Replacement>
ScopedCall(Call&, Replacement) -> ScopedCall<Call>;

// What a replaced GetModuleFileNameW gives for `path`: the path and its length, or, when
// the path and its terminator do not fit, ERROR_INSUFFICIENT_BUFFER and the buffer's size.
inline DWORD report_module_path(std::u16string_view path, LPWSTR buffer, DWORD size)
{
    if (path.size() >= size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::copy(path.begin(), path.end(), reinterpret_cast<char16_t*>(buffer));
    buffer[path.size()] = L'\0';
    return static_cast<DWORD>(path.size());
}

// The command interpreter of the system folder: a real program that every host starts, for
// the tests whose launch needs a real child.
inline std::wstring command_interpreter()
{
    wchar_t folder[MAX_PATH];
    const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    return std::wstring(folder, n) + L"\\cmd.exe";
}

}  // namespace tovarn::testing
