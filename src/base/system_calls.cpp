#include "base/system_calls.hpp"

namespace tovarn {

SystemCalls system_calls;

}  // namespace tovarn
