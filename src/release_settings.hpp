#pragma once

// The release's settings, defined by the source that the configure step generates from the
// release inputs (cmake/release_settings.cmake). The launcher's entry reads it and hands it
// to the run; the end-to-end tests read it to know what the real launcher was built with.
// Nothing else includes this header: code that needs settings takes them as a parameter.

#include "launch_settings.hpp"

namespace tovarn {

extern const LaunchSettings release_settings;

}  // namespace tovarn
