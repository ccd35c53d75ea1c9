// Many launches from one folder, one after another and all at once: every launcher exits
// with 0, every launcher started exactly one runtime, and nothing is left running.

#include "app_folder.hpp"
#include "launch_harness.hpp"

#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>

namespace tovarn::e2e::harness {
namespace {

class ManyLaunches : public ScratchTest {
protected:
    void SetUp() override
    {
        ScratchTest::SetUp();
        app_.emplace(under_root(L"app"), ApplicationLayout{}, build_tree_path(TOVARN_E2E_COUNTING_RUNTIME));
    }

    // Each line of runs.log: a runtime's process id and its parent's, the launcher's.
    [[nodiscard]] std::vector<std::pair<DWORD, DWORD>> runs() const
    {
        std::vector<std::pair<DWORD, DWORD>> lines;
        std::istringstream log(read_file(app_->beside_program(L"runs.log")).value_or(""));
        unsigned long self = 0, parent = 0;
        while (log >> self >> parent) lines.emplace_back(static_cast<DWORD>(self), static_cast<DWORD>(parent));
        return lines;
    }

    std::optional<AppFolder> app_;
};

// Every launcher id appears exactly once as a parent: for launchers alive at the same
// time, whose ids are therefore distinct.
void expect_one_runtime_per_launcher(const std::vector<std::pair<DWORD, DWORD>>& runs,
                                     const std::vector<DWORD>& launchers)
{
    std::map<DWORD, int> children_of;
    for (const auto& [self, parent] : runs) ++children_of[parent];
    std::map<DWORD, int> expected;
    for (DWORD launcher : launchers) expected[launcher] = 1;
    EXPECT_EQ(children_of, expected);
}

// Each launch was in a job of its own: the launcher and its one runtime ran in it, nothing
// of them is left running, and nothing was ended from outside. A launch that the host
// refused was checked when it was tried again: nothing left running, and no more begun
// than the launcher and the runtime the host lost; that runtime never ran is shown by
// the log, which has a line for each accepted launch and no more.
void expect_each_job_clean(const std::vector<Ended>& ended)
{
    ULONG total = 0, active = 0, terminated = 0;
    for (std::size_t i = 0; i < ended.size(); ++i) {
        ASSERT_TRUE(ended[i].job.has_value()) << "launch " << i;
        EXPECT_EQ(ended[i].job->TotalProcesses, 2u) << "launch " << i << ": the launcher and its one runtime";
        EXPECT_EQ(ended[i].job->ActiveProcesses, 0u) << "launch " << i;
        EXPECT_EQ(ended[i].job->TotalTerminatedProcesses, 0u) << "launch " << i;
        total += ended[i].job->TotalProcesses;
        active += ended[i].job->ActiveProcesses;
        terminated += ended[i].job->TotalTerminatedProcesses;
    }
    EXPECT_EQ(total, 2 * ended.size()) << "each launcher and its one runtime";
    EXPECT_EQ(active, 0u);
    EXPECT_EQ(terminated, 0u);
}

TEST_F(ManyLaunches, FiveHundredInARow)
{
    constexpr std::size_t launches = 500;
    Launch launch;
    launch.in_job = true;
    std::vector<Ended> ended;
    std::size_t zero = 0;
    const auto began = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < launches; ++i) {
        ended.push_back(run_to_end(app_->launcher(), launch));
        const Ended& launched = ended.back();
        ASSERT_TRUE(launched.started()) << "launch " << i;
        ASSERT_TRUE(launched.exit_code.has_value()) << "launch " << i << " did not end";
        EXPECT_EQ(*launched.exit_code, 0u) << "launch " << i << ": " << how_it_ended(launched);
        if (launched.exit_code == 0u) ++zero;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const std::vector<std::pair<DWORD, DWORD>> seen = runs();
    std::printf("%zu launches in a row: %zu exited with 0, %zu runtime starts logged, %u host refusals retried, "
                "%.1f s (%.0f ms a launch)\n",
                launches, zero, seen.size(), this_test_retries().used(), seconds, 1000 * seconds / launches);
    // Process ids come back in a long run, so runs are matched to launches by position:
    // one line per launch, written by a runtime whose parent was that launch. A refused
    // launch, whose runtime never ran, has no line.
    ASSERT_EQ(seen.size(), launches);
    std::size_t matched = 0;
    for (std::size_t i = 0; i < launches; ++i) {
        EXPECT_EQ(seen[i].second, ended[i].process_id) << "run " << i << " has another parent";
        EXPECT_NE(seen[i].first, ended[i].process_id);
        if (seen[i].second == ended[i].process_id) ++matched;
    }
    EXPECT_EQ(matched, launches);
    expect_each_job_clean(ended);
}

TEST_F(ManyLaunches, TwentyAtOnce)
{
    constexpr std::size_t launches = 20;
    const std::wstring stem = L"tovarn-count-" + std::to_wstring(GetCurrentProcessId());
    const Handle arrived(CreateSemaphoreW(nullptr, 0, launches, (stem + L"-arrived").c_str()));
    const Handle gate(CreateEventW(nullptr, TRUE, FALSE, (stem + L"-gate").c_str()));
    ASSERT_TRUE(arrived && gate);
    Launch launch;
    launch.in_job = true;
    launch.environment.push_back(L"TOVARN_COUNT_ARRIVED=" + stem + L"-arrived");
    launch.environment.push_back(L"TOVARN_COUNT_GATE=" + stem + L"-gate");

    // All twenty are started before any runtime is waited for.
    const std::vector<Started> running = start_until_running(app_->launcher(), launch, launches, arrived.get());
    ASSERT_EQ(running.size(), launches);
    // All twenty runtimes are up at the same time, each held at the gate, and every
    // launcher is still waiting for its own.
    std::vector<DWORD> launchers;
    ULONG held = 0;
    for (std::size_t i = 0; i < launches; ++i) {
        ASSERT_TRUE(running[i].runtime_up) << "launch " << i << ": " << how_it_ended(running[i]);
        const std::optional<JOBOBJECT_BASIC_ACCOUNTING_INFORMATION> job = running[i].job->accounting();
        ASSERT_TRUE(job.has_value());
        EXPECT_EQ(job->ActiveProcesses, 2u) << "launch " << i << ": the launcher and its runtime";
        held += job->ActiveProcesses;
        EXPECT_EQ(WaitForSingleObject(running[i].running.process.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
        launchers.push_back(running[i].running.process_id);
    }
    EXPECT_EQ(held, 2 * launches);
    SetEvent(gate.get());

    std::vector<Ended> ended;
    std::size_t zero = 0;
    for (const Started& launcher : running) {
        ended.push_back(finish(launcher));
        EXPECT_EQ(ended.back().exit_code, 0u) << how_it_ended(ended.back());
        if (ended.back().exit_code == 0u) ++zero;
    }
    const std::vector<std::pair<DWORD, DWORD>> seen = runs();
    std::printf("%zu launches at once: %zu exited with 0, %zu runtime starts logged, %lu processes were running "
                "together, %u host refusals retried\n",
                launches, zero, seen.size(), static_cast<unsigned long>(held), this_test_retries().used());
    EXPECT_EQ(seen.size(), launches);
    expect_one_runtime_per_launcher(seen, launchers);
    expect_each_job_clean(ended);
}

}  // namespace
}  // namespace tovarn::e2e::harness
