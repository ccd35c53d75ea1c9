#pragma once

#include <string_view>

#include "base/failure.hpp"
#include "base/internal_failure.hpp"
#include "base/source_position.hpp"

namespace tovarn {

// What travels from a fatal failure point to run_guarded once the report is written.
// Destructors on the way release what the run holds, in reverse order of acquisition.
struct FatalFailure {};

// Each of these writes the fatal failure report to standard error and then throws
// FatalFailure; none of them returns.
[[noreturn]] void fail_fatal(std::string_view text, SourcePosition position);
[[noreturn]] void fail_missing_value(std::string_view message, SourcePosition position);
[[noreturn]] void fail_operation(std::string_view message, const Failure& failure,
                                 SourcePosition position);

// The handler of internal failures that the entry frame installs: the failure's text, with
// the plain description of its cause when it has one, through fail_fatal.
[[noreturn]] void report_internal_failure(const InternalFailure& failure);

}  // namespace tovarn
