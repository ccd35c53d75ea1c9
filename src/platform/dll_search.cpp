#include "platform/dll_search.hpp"

#include "base/module_function.hpp"
#include "base/system_calls.hpp"
#include "base/win32.hpp"

namespace tovarn {

bool narrow_dll_search()
{
    // kernel32 is loaded in every process.
    HMODULE kernel32 = system_calls.GetModuleHandleW(L"kernel32.dll");
    if (kernel32 == nullptr) return false;
    const auto set_default_directories = TOVARN_FIND_FUNCTION(kernel32, SetDefaultDllDirectories);
    return set_default_directories != nullptr &&
           set_default_directories(LOAD_LIBRARY_SEARCH_SYSTEM32) != FALSE;
}

}  // namespace tovarn
