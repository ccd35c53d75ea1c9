#pragma once

#include "base/failure.hpp"
#include "platform/native_path.hpp"

namespace tovarn {

// The running launcher's own path, as GetModuleFileNameW reports it.
[[nodiscard]] Result<NativePath> current_executable_path();

}  // namespace tovarn
