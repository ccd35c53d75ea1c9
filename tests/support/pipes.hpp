#pragma once

#include <string>

#include "base/win32.hpp"

namespace tovarn::testing {

// What the pipe holds right now, without waiting for its writers.
inline std::string read_available(HANDLE pipe)
{
    std::string bytes;
    DWORD available = 0;
    while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
        std::string chunk(available, '\0');
        DWORD got = 0;
        if (!ReadFile(pipe, chunk.data(), available, &got, nullptr)) break;
        bytes.append(chunk, 0, got);
    }
    return bytes;
}

}  // namespace tovarn::testing
