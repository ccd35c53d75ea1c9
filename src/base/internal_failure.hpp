#pragma once

#include <optional>
#include <string_view>

#include "base/failure.hpp"
#include "base/source_position.hpp"

namespace tovarn {

// A state that the code cannot go on from and that no caller could act on: a Windows call
// that broke its own contract, or one that failed where its caller has no way to hand a
// failure on (a name comparison inside the environment's ordering). It is not a result of
// the operation: it ends the run wherever it is found, the existence test included.
struct InternalFailure {
    // The whole text of the report, or, with a cause, its beginning.
    std::string_view text;
    // A system error whose plain description completes the text.
    std::optional<SystemError> cause;
    // A fixed position, as every failure point passes one.
    SourcePosition position;
};

// What becomes of an internal failure; it does not return. The entry frame installs the
// fatal report's (report_internal_failure), which reports it and unwinds to the entry
// frame; the platform services that find one know nothing of the report.
using InternalFailureHandler = void (*)(const InternalFailure& failure);

// Null until a handler is installed: an internal failure then ends the process at once.
extern InternalFailureHandler internal_failure_handler;

// Hands the failure to the installed handler. Without one, or should the handler return,
// the process ends at once (fail_fast).
[[noreturn]] void fail_internal(const InternalFailure& failure);

}  // namespace tovarn
