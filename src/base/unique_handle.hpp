#pragma once

#include "base/system_calls.hpp"
#include "base/unique_resource.hpp"

namespace tovarn {

// The owner of a kernel handle. Empty is the value Windows uses for "no handle" at the
// call that produced it: NULL for most calls, INVALID_HANDLE_VALUE for CreateFileW. The
// result of CloseHandle is not looked at: there is nothing to do about it.
template <HANDLE (*Empty)()>
struct HandleTraits {
    using Value = HANDLE;
    static HANDLE empty() { return Empty(); }
    static void close(HANDLE handle) { system_calls.CloseHandle(handle); }
};

inline HANDLE null_handle() { return nullptr; }
inline HANDLE invalid_handle() { return INVALID_HANDLE_VALUE; }

using UniqueHandle = UniqueResource<HandleTraits<null_handle>>;
using UniqueFileHandle = UniqueResource<HandleTraits<invalid_handle>>;

}  // namespace tovarn
