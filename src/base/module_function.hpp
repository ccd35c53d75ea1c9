#pragma once

#include <type_traits>

#include "base/system_calls.hpp"

namespace tovarn {

// The function that `module` exports under `name`, as a pointer of the function type
// `Function`; null when the module has no such export. The one cast from what
// GetProcAddress gives to the function's own type is made here.
template <class Function>
    requires std::is_function_v<Function>
[[nodiscard]] Function* find_function(HMODULE module, const char* name)
{
    return reinterpret_cast<Function*>(
        reinterpret_cast<void*>(system_calls.GetProcAddress(module, name)));
}

}  // namespace tovarn

// The export of `module` that the system headers declare as `function`, typed by that
// declaration: its name is written once, so the name looked up and the type called cannot
// differ. Naming the declaration imports nothing.
#define TOVARN_FIND_FUNCTION(module, function) \
    ::tovarn::find_function<decltype(::function)>(module, #function)
