#pragma once

// The launch request: what process creation carries out (child_process.hpp). The launch
// plan (launch_plan.hpp) makes it from the launcher's own path and the settings.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/native_path.hpp"

namespace tovarn {

// What one of the child's standard streams is connected to.
enum class StreamChoice {
    Inherit,  // the launcher's own standard handle for that stream
    Null,     // a handle on the null device
    Log,      // a copy of the runtime's log (runtime_log.hpp) when it is open, else as Null
};

// Console control for a launcher that shares its console with the runtime. `install` is
// called once, before the runtime is first started; `closing` tells, after each run,
// whether the console is being closed (or the user logs off, or the system shuts down), in
// which case the runtime is not started again; `runtime_creation_flags` gives the creation
// flags the runtime is started with besides the usual ones, at each start.
struct ConsoleControl {
    void (*install)();
    bool (*closing)();
    std::uint32_t (*runtime_creation_flags)();
};

struct EnvironmentOverride {
    std::u16string name;
    std::u16string value;  // UTF-16 units as in a NativePath, not necessarily valid text
};

// The complete launch request. (The C library owns the names stdin, stdout and stderr
// as macros, so the stream fields carry a suffix.)
struct LaunchPlan {
    NativePath program;
    NativePath runtime_home;
    // Text, except that an options file's @<path> carries its path's units exactly.
    std::vector<std::u16string> arguments;
    std::vector<EnvironmentOverride> environment_overrides;
    // The folder the child starts in; none: the launcher's own current folder.
    std::optional<NativePath> working_folder;
    StreamChoice stdin_stream = StreamChoice::Inherit;
    StreamChoice stdout_stream = StreamChoice::Null;
    StreamChoice stderr_stream = StreamChoice::Null;
    // The console launcher's console control, whose creation flags the program (java.exe,
    // on the launcher's console) is started with; none for the windowed launcher.
    const ConsoleControl* console_control = nullptr;
};

}  // namespace tovarn
