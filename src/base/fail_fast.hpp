#pragma once

namespace tovarn {

// FAST_FAIL_FATAL_APP_EXIT: the process ends at once, no handler runs and nothing is
// released; Windows (and Wine) report the exit status 0xC0000409.
inline constexpr unsigned fail_fast_code = 7;

[[noreturn]] inline void fail_fast()
{
    // __fastfail: interrupt 0x29 with the code in ECX.
    asm volatile("int $0x29" ::"c"(fail_fast_code));
    __builtin_unreachable();
}

}  // namespace tovarn
