#include "run_ending.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tovarn {
namespace {

TEST(LauncherExitStatus, ZeroOrTheRuntimesCodeWhole)
{
    for (const std::uint32_t code : {0u, 1u, 101u, 255u, 256u, 0xC0000005u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(launcher_exit_status(ExitStatus::Zero, code), 0u);
        EXPECT_EQ(launcher_exit_status(ExitStatus::Runtime, code), code);
    }
}

struct Ending {
    std::uint32_t code;
    std::uint64_t ms;
    bool restarted;  // what the budget must answer
};

constexpr std::uint32_t again = 75;
constexpr std::uint64_t quick = 200;
constexpr std::uint64_t long_run = 3'600'000;

TEST(RestartBudget, RestartsOnTheCodeWithinItsBound)
{
    struct Case {
        const char* what;
        std::uint32_t restart_code;
        RestartLimit limit;
        std::vector<Ending> runs;
    };
    const Case cases[] = {
        {"another code ends the runs", again, {}, {{again, quick, true}, {again, quick, true}, {0, quick, false}}},
        {"a failure's code is no restart code", again, {}, {{101, quick, false}}},
        {"five quick restarts in a row, then no sixth", again, {},
         {{again, quick, true}, {again, quick, true}, {again, quick, true}, {again, quick, true},
          {again, quick, true}, {again, quick, false}}},
        {"a long run starts the count again", again, {},
         {{again, quick, true}, {again, quick, true}, {again, quick, true}, {again, quick, true},
          {again, quick, true}, {again, long_run, true}, {again, quick, true}, {again, quick, true},
          {again, quick, true}, {again, quick, true}, {again, quick, true}, {again, quick, false}}},
        {"a run of exactly the bound is a long one", again, {.quick_restarts = 1, .quick_run_ms = 10000},
         {{again, 9999, true}, {again, 10000, true}, {again, 9999, true}, {again, 9999, false}}},
        {"long runs are restarted for ever", again, {.quick_restarts = 0, .quick_run_ms = 10000},
         {{again, 10000, true}, {again, long_run, true}, {again, long_run, true}, {again, 0, false}}},
        {"all 32 bits of the code count", 0xFFFFFFFFu, {},
         {{0x7FFFFFFF, quick, false}}},
        {"all 32 bits of the code count, matched", 0xFFFFFFFFu, {},
         {{0xFFFFFFFF, quick, true}, {0xFFFF, quick, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestartBudget budget(c.restart_code, c.limit);
        for (std::size_t i = 0; i < c.runs.size(); ++i) {
            SCOPED_TRACE("run " + std::to_string(i + 1));
            EXPECT_EQ(budget.restart_after(c.runs[i].code, c.runs[i].ms), c.runs[i].restarted);
        }
    }
}

}  // namespace
}  // namespace tovarn
