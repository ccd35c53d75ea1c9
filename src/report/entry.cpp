// placeholder: the entry frame without main-thread preparation yet.
#include "report/entry.hpp"
#include "report/fatal.hpp"
namespace tovarn {
int run_guarded(FunctionRef<void()> sequence)
{
    try {
        sequence();
        return exit_status_success;
    } catch (const FatalFailure&) {
        return exit_status_fatal;
    }
}
}  // namespace tovarn
