// The launcher's exit status and its restarts of the runtime, by the settings this build was
// configured with: each fixture is registered only in a build that sets its input
// (CMakeLists.txt), and skips when this program is run by hand elsewhere. The stand-in runtime
// counts its starts (runs.txt) and ends with the code its control file gives for each.

#include "app_folder.hpp"
#include "host_refusal.hpp"
#include "launch_harness.hpp"
#include "release_expectations.hpp"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "report/report_layout.hpp"

namespace tovarn::e2e::harness {
namespace {

std::string code_text(DWORD code)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%lX", static_cast<unsigned long>(code));
    return text;
}

class RuntimeStatus : public ScratchTest {
protected:
    // Starts the launcher of `app` and waits for its end; a console launcher gets a console
    // of its own, without a window.
    static Ended run(const AppFolder& app)
    {
        Launch launch;
        if (expected::console()) launch.creation_flags = CREATE_NO_WINDOW;
        return run_to_end(app.launcher(), launch);
    }
};

TEST_F(RuntimeStatus, TheRuntimesExitCodeIsTheLaunchersStatus)
{
    if (release_settings.exit_status != ExitStatus::Runtime) {
        GTEST_SKIP() << "this build ends with 0 (TOVARN_EXIT_STATUS=zero); "
                        "LauncherTest.ExitsZeroOnlyAfterTheRuntimeHasEnded checks that";
    }
    // All 32 bits, the high ones included, come through ExitProcess and the C runtime's exit.
    for (const DWORD code : {0x0u, 0x1u, 0xFFu, 0x100u, 0xC0000005u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(code_text(code));
        if (release_settings.restarts != nullptr && code == release_settings.restarts->exit_code) continue;
        const AppFolder app(under_root(L"app-" + std::to_wstring(code)));
        app.control("exit=" + code_text(code) + "\n");
        const Ended ended = run(app);
        ASSERT_TRUE(ended.exit_code.has_value()) << how_it_ended(ended);
        EXPECT_EQ(code_text(*ended.exit_code), code_text(code)) << how_it_ended(ended);
        EXPECT_EQ(ended.report, "");
        EXPECT_EQ(app.starts_by(ended.process_id).size(), 1u);
    }
}

class Restart : public RuntimeStatus {
protected:
    void SetUp() override
    {
        RuntimeStatus::SetUp();
        if (release_settings.restarts == nullptr) GTEST_SKIP() << "this build sets no TOVARN_RESTART_EXIT_CODE";
        restart_code_ = code_text(release_settings.restarts->exit_code);
    }
    std::string restart_code_;
};

TEST_F(Restart, TheRuntimeIsStartedAgainFromTheSamePlanWhileItAsks)
{
    const AppFolder app(under_root(L"App Folder"));
    app.control("exit=" + restart_code_ + "," + restart_code_ + ",0x2A\n");
    const Ended ended = run(app);
    ASSERT_EQ(ended.exit_code, expected::launcher_status(0x2A)) << how_it_ended(ended);
    EXPECT_EQ(ended.report, "");

    const std::vector<RuntimeRecord> starts = app.starts_by(ended.process_id);
    ASSERT_EQ(starts.size(), 3u) << "two restarts, then the runtime ended otherwise";
    // Every start got what the first got: the same command line, environment, standard
    // handles and current folder.
    for (std::size_t i = 1; i < starts.size(); ++i) {
        SCOPED_TRACE("start " + std::to_string(i));
        EXPECT_EQ(printable(starts[i].command_line), printable(starts[0].command_line));
        EXPECT_EQ(printable(starts[i].environment), printable(starts[0].environment));
        EXPECT_EQ(printable(starts[i].stdin_handle), printable(starts[0].stdin_handle));
        EXPECT_EQ(printable(starts[i].stdout_handle), printable(starts[0].stdout_handle));
        EXPECT_EQ(printable(starts[i].stderr_handle), printable(starts[0].stderr_handle));
        EXPECT_EQ(printable(starts[i].current_dir), printable(starts[0].current_dir));
        EXPECT_NE(starts[i].process_id, starts[i - 1].process_id);
    }
    EXPECT_EQ(printable(starts[0].module_path), printable(app.program()));
}

TEST_F(Restart, ARuntimeThatAlwaysAsksIsStartedAgainOnlyFiveTimesInARow)
{
    const AppFolder app(under_root(L"app"));
    app.control("exit=" + restart_code_ + "\n");
    const Ended ended = run(app);
    // The bound reached, the launcher ends as after a run that asked for nothing.
    ASSERT_EQ(ended.exit_code, expected::launcher_status(release_settings.restarts->exit_code)) << how_it_ended(ended);
    EXPECT_EQ(ended.report, "");
    EXPECT_EQ(app.starts_by(ended.process_id).size(), 1u + release_settings.restarts->limit.quick_restarts);
}

TEST_F(Restart, ARestartThatCannotStartIsTheSpawnFailure)
{
    const AppFolder app(under_root(L"app"));
    // The first run takes its own program file away, then asks to be started again.
    app.control("vanish=yes\nexit=" + restart_code_ + "\n");
    const Ended ended = run(app);
    EXPECT_EQ(ended.exit_code, 101u) << how_it_ended(ended);
    EXPECT_EQ(ended.report, spawn_failure_header(ended.thread_id, ERROR_FILE_NOT_FOUND) + std::string(backtrace_note));
    EXPECT_EQ(app.starts_by(ended.process_id).size(), 1u);
}

}  // namespace
}  // namespace tovarn::e2e::harness
