// The launcher's entry: the run sequence with the release's settings, inside the entry frame.

#include "platform/executable_path.hpp"
#include "platform/file_metadata.hpp"
#include "release_settings.hpp"
#include "report/entry.hpp"
#include "run_sequence.hpp"

// Whatever the C runtime prepared of the arguments is never read. A release that passes the
// launcher's arguments on names the source that splits its command line (launcher_arguments),
// by the rules the runtime will split it by again; any other release does not look at it.
int main()
{
    return tovarn::run_guarded([] {
        tovarn::run_sequence(tovarn::current_executable_path, tovarn::path_exists,
                             tovarn::release_settings);
    });
}
