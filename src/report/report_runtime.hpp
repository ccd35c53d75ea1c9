#pragma once

#include <string_view>

#include "report/failure.hpp"
#include "report/report_layout.hpp"

namespace tovarn {

// The report's process-wide state on Windows, shared by the fatal failure, the entry
// frame and the allocation hooks.

// Called once by the entry frame: reports of this thread name it "main".
void record_main_thread();
[[nodiscard]] std::string_view current_thread_name();

// The backtrace mode, read from the environment the first time it is needed.
[[nodiscard]] BacktraceMode current_backtrace_mode();
[[nodiscard]] ReportState& report_state();

// One write-all of report bytes to standard error.
[[nodiscard]] Result<void> write_report(std::string_view bytes);

}  // namespace tovarn
