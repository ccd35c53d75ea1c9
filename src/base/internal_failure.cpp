#include "base/internal_failure.hpp"

#include "base/fail_fast.hpp"

namespace tovarn {

constinit InternalFailureHandler internal_failure_handler = nullptr;

// Kept out of line and uncloned: the short backtrace knows it by its start.
[[gnu::noipa]] void fail_internal(const InternalFailure& failure)
{
    if (internal_failure_handler != nullptr) internal_failure_handler(failure);
    fail_fast();
}

}  // namespace tovarn
