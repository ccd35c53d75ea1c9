#pragma once

#include <span>

#include "base/function_ref.hpp"
#include "report/report_layout.hpp"

namespace tovarn {

// "stack backtrace:" and the frames of the calling thread. The short form keeps only the
// frames below the last one that belongs to a function of `machinery` (the failure's own
// calls) and above run_in_backtrace_frame, then ends with a note on the full form.
void write_backtrace(ReportWriter write, BacktraceMode mode,
                     std::span<const void* const> machinery);

// Calls `sequence` from a frame that marks where the short backtrace ends.
void run_in_backtrace_frame(FunctionRef<void()> sequence);

}  // namespace tovarn
