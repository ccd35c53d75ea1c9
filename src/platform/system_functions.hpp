#pragma once

#include "platform/system_calls.hpp"

namespace tovarn {

// A function of a system module that the image does not import, found by name at run
// time: one of kernel32's that only a release's additions call (so that every image's
// import table is the launcher's own), or one of a module loaded from the system folder
// when it is needed. Null when the module or the function is missing. The lookup goes
// through the system call table, so a test can hand out a function of its own.
template <class Function>
[[nodiscard]] Function system_function(HMODULE module, const char* name)
{
    if (module == nullptr) return nullptr;
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(system_calls.GetProcAddress(module, name)));
}

// kernel32, which every process has loaded.
[[nodiscard]] inline HMODULE kernel32_module()
{
    return system_calls.GetModuleHandleW(L"kernel32.dll");
}

}  // namespace tovarn
