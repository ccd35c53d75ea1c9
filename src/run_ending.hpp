#pragma once

// How one run of the runtime ends the launcher: with an exit status, or with the runtime
// started again. Portable: the run sequence measures the runs and asks.

#include <cstdint>

#include "launch_settings.hpp"

namespace tovarn {

// The launcher's exit status after the runtime ended with `runtime_code`.
[[nodiscard]] constexpr std::uint32_t launcher_exit_status(ExitStatus mode, std::uint32_t runtime_code)
{
    return mode == ExitStatus::Runtime ? runtime_code : 0;
}

// Decides, run after run, whether the runtime is started again: only when it ended with the
// restart code, and not once it has asked for that `limit.quick_restarts` times in a row
// after runs shorter than `limit.quick_run_ms` each. A runtime that fails at once and asks
// again and again would otherwise keep the launcher starting it for ever; one that asks
// after a longer run (an update applied, hours later) is always started again.
class RestartBudget {
public:
    RestartBudget(std::uint32_t restart_code, RestartLimit limit)
        : restart_code_(restart_code), limit_(limit)
    {
    }

    // Whether the runtime that ended with `runtime_code` after `run_ms` milliseconds is
    // started again. Asked once for each run, in order.
    [[nodiscard]] bool restart_after(std::uint32_t runtime_code, std::uint64_t run_ms);

private:
    std::uint32_t restart_code_;
    RestartLimit limit_;
    std::uint32_t quick_in_a_row_ = 0;
};

}  // namespace tovarn
