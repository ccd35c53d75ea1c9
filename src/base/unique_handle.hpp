#pragma once

#include <utility>

#include "base/system_calls.hpp"

namespace tovarn {

// The one owner of a kernel handle. Empty is the value Windows uses for "no handle" at
// the call that produced it: NULL for most calls, INVALID_HANDLE_VALUE for CreateFileW.
template <HANDLE (*Empty)()>
class BasicUniqueHandle {
public:
    BasicUniqueHandle() = default;
    explicit BasicUniqueHandle(HANDLE handle) : handle_(handle) {}
    BasicUniqueHandle(BasicUniqueHandle&& other) noexcept : handle_(other.release()) {}
    BasicUniqueHandle& operator=(BasicUniqueHandle&& other) noexcept
    {
        reset(other.release());
        return *this;
    }
    ~BasicUniqueHandle() { reset(); }

    [[nodiscard]] HANDLE get() const { return handle_; }
    [[nodiscard]] bool valid() const { return handle_ != Empty(); }
    explicit operator bool() const { return valid(); }

    HANDLE release() { return std::exchange(handle_, Empty()); }

    // The result of CloseHandle is not looked at: there is nothing to do about it.
    void reset(HANDLE handle = Empty())
    {
        HANDLE old = std::exchange(handle_, handle);
        if (old != Empty()) system_calls.CloseHandle(old);
    }

private:
    HANDLE handle_ = Empty();
};

inline HANDLE null_handle() { return nullptr; }
inline HANDLE invalid_handle() { return INVALID_HANDLE_VALUE; }

using UniqueHandle = BasicUniqueHandle<null_handle>;
using UniqueFileHandle = BasicUniqueHandle<invalid_handle>;

}  // namespace tovarn
