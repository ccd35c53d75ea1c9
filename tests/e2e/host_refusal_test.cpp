// How the harness tells a refusal of the host from a fault of the launcher, and how many
// refusals a test lets pass: on fixed reports and endings, with no process created, so
// that none of it waits for Wine to refuse something.

#include "host_refusal.hpp"
#include "launch_harness.hpp"

#include <gtest/gtest-spi.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "report/report_layout.hpp"

namespace tovarn::e2e::harness {
namespace {

// The thread id is part of the report's text, so a report matches only when it is checked against
// the same id. The process id is not zero, which makes started() true, and it shows up in the
// retry messages as "launcher 77".
constexpr DWORD launcher_thread = 1234;
constexpr DWORD launcher_process = 77;

// Built from the same parts that is_host_refusal compares with, so it follows any change of the
// layout; the literal wording is pinned by the first test below.
std::string refusal_report() { return spawn_failure_header(launcher_thread, host_refusal_code) + std::string(backtrace_note); }

// creation_error stays empty, so is_host_refusal has to decide by status and report. An empty
// status stands for a launcher that did not end in time, an empty report for a standard error that
// was not read.
Ended ended_with(std::optional<DWORD> status, std::optional<std::string> report)
{
    Ended ended;
    ended.process_id = launcher_process;
    ended.thread_id = launcher_thread;
    ended.exit_code = status;
    ended.report = std::move(report);
    return ended;
}

TEST(HostRefusal, TheReportSeenFromWineIsARefusal)
{
    // The message part of the report comes from FormatMessageW and varies with the system's
    // language, while the literal below holds the English text.
    if (system_text(host_refusal_code) != L"Internal error.") {
        GTEST_SKIP() << "the system's text for 1359 is not the English one";
    }
    // As a launcher under Wine wrote it when its creation of the runtime was refused.
    const std::string seen = "\nthread 'main' (1234) failed at src\\main:40:10:\n"
                             "Nie udało się uruchomić procesu Java: Os { code: 1359, kind: Uncategorized, "
                             "message: \"Internal error.\" }\n"
                             "note: set TOVARN_BACKTRACE=1 in the environment to see a backtrace of this failure\n";
    // Ties the composed report to the literal one; the other tests use the composed form and rely
    // on this.
    EXPECT_EQ(refusal_report(), seen);
    EXPECT_TRUE(is_host_refusal(101u, launcher_thread, seen));
}

TEST(HostRefusal, OnlyTheExactSpawnFailureWithCode1359AndStatus101IsARefusal)
{
    const std::string report = refusal_report();
    const std::string header = spawn_failure_header(launcher_thread, host_refusal_code);
    EXPECT_TRUE(is_host_refusal(101u, launcher_thread, report));

    // Each case departs from the accepted report, status or thread id in one respect, so a wrong
    // acceptance points at the one comparison that let it through.
    struct Case {
        const char* what;
        std::optional<DWORD> status;
        DWORD thread_id;
        std::string report;
    };
    // For the thread case the expected header is built with 1235 while the report says 1234, so
    // the texts differ inside the parentheses.
    const Case cases[] = {
        {"another code", 101u, launcher_thread,
         spawn_failure_header(launcher_thread, ERROR_BAD_EXE_FORMAT) + std::string(backtrace_note)},
        {"a byte more at the end", 101u, launcher_thread, report + "\n"},
        {"a byte more at the start", 101u, launcher_thread, "\n" + report},
        {"the last byte missing", 101u, launcher_thread, report.substr(0, report.size() - 1)},
        {"the note line missing", 101u, launcher_thread, header},
        {"nothing written", 101u, launcher_thread, ""},
        {"a second report after it", 101u, launcher_thread, report + report},
        {"another thread's report", 101u, launcher_thread + 1, report},
        {"a backtrace tail instead of the note", 101u, launcher_thread,
         header + "stack backtrace:\nframe 0: main (0x140001234)\n" +
             std::string(short_backtrace_note)},
        {"status 0", 0u, launcher_thread, report},
        {"status 1", 1u, launcher_thread, report},
        {"status 0xC0000409", 0xC0000409u, launcher_thread, report},
        {"not ended", std::nullopt, launcher_thread, report},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(is_host_refusal(c.status, c.thread_id, c.report));
    }

    // The test's own creation of the launcher: only code 1359.
    EXPECT_TRUE(is_host_refusal(failed_creation(host_refusal_code)));
    // A creation that failed with code 2 has neither the refusal's code nor a report, so both
    // halves of the check are false.
    EXPECT_FALSE(is_host_refusal(failed_creation(ERROR_FILE_NOT_FOUND)));
    // A launcher whose standard error was not read gives nothing to tell by.
    EXPECT_FALSE(is_host_refusal(ended_with(101u, std::nullopt)));
    EXPECT_TRUE(is_host_refusal(ended_with(101u, report)));
}

TEST(HostRefusal, RetriesLastForTheLimitAndThenTheTestIsToldWhy)
{
    // The limit is given here because the expected messages below spell out "at most 3"; the
    // default could change without touching them.
    RetryBudget budget(3);
    const std::string fault_report =
        spawn_failure_header(launcher_thread, ERROR_BAD_EXE_FORMAT) + std::string(backtrace_note);
    // None of these may be retried, although two come close: one has status 101 with another code
    // in its report, another has the full refusal report but no exit status.
    const Ended accepted[] = {
        ended_with(0u, ""),
        ended_with(101u, fault_report),
        ended_with(101u, std::nullopt),
        ended_with(std::nullopt, refusal_report()),
        failed_creation(ERROR_FILE_NOT_FOUND),
    };
    for (const Ended& ended : accepted) {
        const Decision decision = budget.decide(ended);
        EXPECT_EQ(decision.kind, Decision::Accept) << how_it_ended(ended);
        EXPECT_EQ(decision.message, "");
    }
    // The steps below number their refusals from 1, which holds only if the accepted endings used
    // up nothing.
    EXPECT_EQ(budget.used(), 0u);

    const Ended refused = ended_with(101u, refusal_report());
    const std::string refused_text = "launcher 77 ended with 101; standard error:\n" + refusal_report();
    const std::string creation_text = "the test's own CreateProcessW failed with error 1359";
    struct Step {
        Ended ended;
        Decision::Kind kind;
        std::string message;
    };
    // The steps share one budget, so their order matters. Both kinds of refusal draw on the same
    // count: it goes 0, 1, 2, 3, and the fourth refusal finds it at the limit. The last step shows
    // that a spent budget still accepts an ordinary failure.
    const Step steps[] = {
        {refused, Decision::Retry, "host refusal 1 of at most 3 in this test, launch started again: " + refused_text},
        {failed_creation(host_refusal_code), Decision::Retry,
         "host refusal 2 of at most 3 in this test, launch started again: " + creation_text},
        {refused, Decision::Retry, "host refusal 3 of at most 3 in this test, launch started again: " + refused_text},
        {refused, Decision::GiveUp, "host refusal not retried, the retry limit of this test (3) is reached: " + refused_text},
        {failed_creation(host_refusal_code), Decision::GiveUp,
         "host refusal not retried, the retry limit of this test (3) is reached: " + creation_text},
        {ended_with(101u, fault_report), Decision::Accept, ""},
    };
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(++index);
        const Decision decision = budget.decide(step.ended);
        EXPECT_EQ(decision.kind, step.kind);
        EXPECT_EQ(decision.message, step.message);
    }
    // Giving up does not count, so two refusals past the limit leave the number at 3.
    EXPECT_EQ(budget.used(), 3u);
}

// Works on its own copy, so one refused ending can be given several different job counts. The
// fields not set here are zero.
Ended in_job(Ended ended, ULONG total, ULONG active)
{
    ended.job = JOBOBJECT_BASIC_ACCOUNTING_INFORMATION{};
    ended.job->TotalProcesses = total;
    ended.job->ActiveProcesses = active;
    return ended;
}

// The harness's side of the decision: giving up fails the test, and so does a refused
// launch whose job shows more than the launcher and the runtime the host began and lost,
// or anything still running, retried or not.
TEST(HostRefusal, TheHarnessFailsTheTestWhereARefusalHidesAFault)
{
    // try_again draws on this shared budget. The next three calls each use one retry, which is why
    // the fourth refusal is the one that gives up.
    this_test_retries() = RetryBudget(3);
    const Ended refused = ended_with(101u, refusal_report());
    EXPECT_TRUE(try_again(in_job(refused, 2, 0)));
    // The inner EXPECT_TRUE matters: the launch is still retried although the test has failed.
    // Were try_again to return false, there would be two failures, and EXPECT_NONFATAL_FAILURE
    // demands exactly one.
    EXPECT_NONFATAL_FAILURE(EXPECT_TRUE(try_again(in_job(refused, 3, 0))),
                            "a refused launch began more than its launcher and one runtime");
    EXPECT_NONFATAL_FAILURE(EXPECT_TRUE(try_again(in_job(refused, 2, 1))), "a refused launch left a process running");
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(try_again(refused)),
                            "host refusal not retried, the retry limit of this test (3) is reached");
    EXPECT_FALSE(try_again(ended_with(0u, "")));
    // Leaves an unused budget with the default limit in place of the spent one.
    this_test_retries() = RetryBudget();
}

// The harness's loops, with a launcher that is refused as often as a test tells it.
class RefusedLaunches : public ScratchTest {
protected:
    void SetUp() override
    {
        ScratchTest::SetUp();
        // Process id and object address keep the names of the kernel objects apart between test
        // processes and fixtures that exist at the same time.
        stem_ = L"tovarn-refusals-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(reinterpret_cast<std::uintptr_t>(this));
        launch_.environment.push_back(L"TOVARN_FAKE_REFUSALS=" + stem_ + L"-refusals");
    }

    // The next `refusals` starts are refused.
    void refuse(LONG refusals)
    {
        // The count is the number of refusals to hand out. The maximum is one higher because it
        // must be above zero even for no refusals. The handle is kept in the fixture since a named
        // semaphore goes away with its last handle.
        refusals_ = Handle(CreateSemaphoreW(nullptr, refusals, refusals + 1, (stem_ + L"-refusals").c_str()));
        ASSERT_TRUE(refusals_);
    }

    static std::wstring launcher() { return build_tree_path(TOVARN_E2E_REFUSING_LAUNCHER); }

    std::wstring stem_;
    Launch launch_;
    Handle refusals_;
};

TEST_F(RefusedLaunches, ARefusedLaunchIsStartedAgainUntilItRuns)
{
    refuse(2);
    launch_.in_job = true;
    const Ended ended = run_to_end(launcher(), launch_);
    EXPECT_EQ(ended.exit_code, 0u) << how_it_ended(ended);
    EXPECT_EQ(ended.report, "");
    EXPECT_EQ(this_test_retries().used(), 2u);
    // The accepted attempt's job holds that launch alone; the refused ones were checked
    // when they were retried.
    ASSERT_TRUE(ended.job.has_value());
    EXPECT_EQ(ended.job->TotalProcesses, 1u);
    // A wait of zero milliseconds times out only when the count is 0, so both refusals were taken.
    EXPECT_EQ(WaitForSingleObject(refusals_.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "a refusal left over";
}

TEST_F(RefusedLaunches, BeyondTheLimitTheRefusalFailsTheTest)
{
    // One first start and three retries make four starts, and all of them must be refused to reach
    // the limit.
    refuse(static_cast<LONG>(host_refusal_retries) + 1);
    Ended ended;
    EXPECT_NONFATAL_FAILURE(ended = run_to_end(launcher(), launch_), "the retry limit of this test (3) is reached");
    // The last refused ending still reaches the caller after the failure has been recorded.
    EXPECT_EQ(ended.exit_code, 101u);
    EXPECT_TRUE(is_host_refusal(ended));
    EXPECT_EQ(this_test_retries().used(), host_refusal_retries);
}

TEST_F(RefusedLaunches, LaunchesWaitedForTogetherAreReplacedWhereRefused)
{
    constexpr std::size_t launches = 4;
    refuse(2);
    const Handle ready(CreateSemaphoreW(nullptr, 0, launches, (stem_ + L"-ready").c_str()));
    // Manual reset, so that a single SetEvent lets all four launches go on; an event that resets
    // itself would release just one waiter.
    const Handle gate(CreateEventW(nullptr, TRUE, FALSE, (stem_ + L"-gate").c_str()));
    ASSERT_TRUE(ready && gate);
    launch_.environment.push_back(L"TOVARN_FAKE_READY=" + stem_ + L"-ready");
    launch_.environment.push_back(L"TOVARN_FAKE_GATE=" + stem_ + L"-gate");
    const std::vector<Started> running = start_until_running(launcher(), launch_, launches, ready.get());
    ASSERT_EQ(running.size(), launches);
    for (const Started& started : running) {
        EXPECT_TRUE(started.runtime_up) << how_it_ended(started);
        // The gate is still closed here, so a launcher that has ended did not wait for it.
        EXPECT_FALSE(has_ended(started.running.process.get()));
    }
    // Two of the starts were refused and replaced, so four running launches took six starts.
    EXPECT_EQ(this_test_retries().used(), 2u);
    SetEvent(gate.get());
    for (const Started& started : running) EXPECT_EQ(finish(started).exit_code, 0u);
}

}  // namespace
}  // namespace tovarn::e2e::harness
