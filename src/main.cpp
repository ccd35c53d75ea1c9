// The launcher's entry: the run sequence inside the entry frame.

#include "platform/path_services.hpp"
#include "report/entry.hpp"
#include "run_sequence.hpp"

// The launcher takes no arguments: whatever the C runtime prepared of them is not read.
int main()
{
    return tovarn::run_guarded(
        [] { tovarn::run_sequence(tovarn::current_executable_path, tovarn::path_exists); });
}
