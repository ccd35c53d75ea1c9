// Many launches from one folder, one after another and all at once: every launcher exits
// with 0, every launcher started exactly one runtime, and nothing is left running.

#include "launch_harness.hpp"

#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>

namespace tovarn::e2e::harness {
namespace {

class ManyLaunches : public ScratchTest {
protected:
    void SetUp() override
    {
        ScratchTest::SetUp();
        folder_ = under_root(L"app");
        make_folder(folder_ + L"\\jre\\bin");
        make_folder(folder_ + L"\\lib");
        launcher_ = folder_ + L"\\TovarnLauncher.exe";
        copy_file(launcher_source(), launcher_);
        copy_file(build_tree_path(TOVARN_E2E_COUNTING_RUNTIME), folder_ + L"\\jre\\bin\\javaw.exe");
    }

    // Each line of runs.log: a runtime's process id and its parent's, the launcher's.
    [[nodiscard]] std::vector<std::pair<DWORD, DWORD>> runs() const
    {
        std::vector<std::pair<DWORD, DWORD>> lines;
        std::istringstream log(read_file(folder_ + L"\\jre\\bin\\runs.log").value_or(""));
        unsigned long self = 0, parent = 0;
        while (log >> self >> parent) lines.emplace_back(static_cast<DWORD>(self), static_cast<DWORD>(parent));
        return lines;
    }

    std::wstring folder_;
    std::wstring launcher_;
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

void expect_nothing_left_running(const Job& job, std::size_t launches)
{
    const std::optional<JOBOBJECT_BASIC_ACCOUNTING_INFORMATION> accounting = job.accounting();
    ASSERT_TRUE(accounting.has_value());
    EXPECT_EQ(accounting->TotalProcesses, 2 * launches) << "each launcher and its one runtime";
    EXPECT_EQ(accounting->ActiveProcesses, 0u);
    EXPECT_EQ(accounting->TotalTerminatedProcesses, 0u);
}

TEST_F(ManyLaunches, FiveHundredInARow)
{
    constexpr std::size_t launches = 500;
    const Job job;
    std::vector<DWORD> launchers;
    std::size_t zero = 0;
    const auto began = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < launches; ++i) {
        const Running launcher = start_in_job(launcher_, job);
        ASSERT_TRUE(launcher.process) << "launch " << i;
        launchers.push_back(launcher.process_id);
        const std::optional<DWORD> status = wait_for_exit(launcher.process.get());
        ASSERT_TRUE(status.has_value()) << "launch " << i << " did not end";
        EXPECT_EQ(*status, 0u) << "launch " << i;
        if (status == 0u) ++zero;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const std::vector<std::pair<DWORD, DWORD>> seen = runs();
    std::printf("%zu launches in a row: %zu exited with 0, %zu runtime starts logged, %.1f s (%.0f ms a launch)\n",
                launches, zero, seen.size(), seconds, 1000 * seconds / launches);
    // Process ids come back in a long run, so runs are matched to launches by position:
    // one line per launch, written by a runtime whose parent was that launch.
    ASSERT_EQ(seen.size(), launches);
    std::size_t matched = 0;
    for (std::size_t i = 0; i < launches; ++i) {
        EXPECT_EQ(seen[i].second, launchers[i]) << "run " << i << " has another parent";
        EXPECT_NE(seen[i].first, launchers[i]);
        if (seen[i].second == launchers[i]) ++matched;
    }
    EXPECT_EQ(matched, launches);
    expect_nothing_left_running(job, launches);
}

TEST_F(ManyLaunches, TwentyAtOnce)
{
    constexpr std::size_t launches = 20;
    const Job job;
    const std::wstring stem = L"tovarn-count-" + std::to_wstring(GetCurrentProcessId());
    const Handle arrived(CreateSemaphoreW(nullptr, 0, launches, (stem + L"-arrived").c_str()));
    const Handle gate(CreateEventW(nullptr, TRUE, FALSE, (stem + L"-gate").c_str()));
    ASSERT_TRUE(arrived && gate);
    Launch launch;
    launch.environment.push_back(L"TOVARN_COUNT_ARRIVED=" + stem + L"-arrived");
    launch.environment.push_back(L"TOVARN_COUNT_GATE=" + stem + L"-gate");

    std::vector<Running> running;
    std::vector<DWORD> launchers;
    for (std::size_t i = 0; i < launches; ++i) {
        running.push_back(start_in_job(launcher_, job, launch));
        ASSERT_TRUE(running.back().process) << "launch " << i;
        launchers.push_back(running.back().process_id);
    }
    // All twenty runtimes are up at the same time, each held at the gate, and every
    // launcher is still waiting for its own.
    for (std::size_t i = 0; i < launches; ++i) {
        ASSERT_EQ(WaitForSingleObject(arrived.get(), process_bound_ms), WAIT_OBJECT_0) << "runtime " << i;
    }
    const std::optional<JOBOBJECT_BASIC_ACCOUNTING_INFORMATION> held = job.accounting();
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ(held->ActiveProcesses, 2 * launches);
    for (const Running& launcher : running) {
        EXPECT_EQ(WaitForSingleObject(launcher.process.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    }
    SetEvent(gate.get());

    std::size_t zero = 0;
    for (const Running& launcher : running) {
        const std::optional<DWORD> status = wait_for_exit(launcher.process.get());
        EXPECT_EQ(status, 0u);
        if (status == 0u) ++zero;
    }
    const std::vector<std::pair<DWORD, DWORD>> seen = runs();
    std::printf("%zu launches at once: %zu exited with 0, %zu runtime starts logged, %lu processes were running "
                "together\n",
                launches, zero, seen.size(), static_cast<unsigned long>(held->ActiveProcesses));
    EXPECT_EQ(seen.size(), launches);
    expect_one_runtime_per_launcher(seen, launchers);
    expect_nothing_left_running(job, launches);
}

}  // namespace
}  // namespace tovarn::e2e::harness
