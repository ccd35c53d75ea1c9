// The launcher's entry: the run sequence with the release's settings, inside the entry frame.

#include <cstdint>

#include "platform/executable_path.hpp"
#include "platform/file_metadata.hpp"
#include "release_settings.hpp"
#include "run_sequence.hpp"

// Whatever the C runtime prepared of the arguments is never read. A release that passes the
// launcher's arguments on names the source that splits its command line (launcher_arguments),
// by the rules the runtime will split it by again; any other release does not look at it.
// The sequence names the release's settings itself, so that the compiler sees them whole.
int main()
{
    std::uint32_t status = 0;
    const int guarded = tovarn::run_guarded([&status] {
        status = tovarn::run_sequence(tovarn::current_executable_path, tovarn::path_exists,
                                      tovarn::release_settings);
    });
    return tovarn::process_exit_status(guarded, status);
}
