#include "run_ending.hpp"

namespace tovarn {

bool RestartBudget::restart_after(std::uint32_t runtime_code, std::uint64_t run_ms)
{
    if (runtime_code != restart_code_) return false;
    if (run_ms >= limit_.quick_run_ms) {
        quick_in_a_row_ = 0;
        return true;
    }
    if (quick_in_a_row_ >= limit_.quick_restarts) return false;
    ++quick_in_a_row_;
    return true;
}

}  // namespace tovarn
