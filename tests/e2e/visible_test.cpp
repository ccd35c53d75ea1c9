// End-to-end runs of the real launcher for what a release makes visible: the message box of a
// fatal failure and of an absent runtime, found on the screen, read back and dismissed as a
// person would; no box where nobody can see one; and the runtime's log, its run markers, its
// rotation, two launchers at once, and the places where no log can be kept.
//
// The test program runs with an X display of its own (xvfb-run, see CMakeLists.txt), in a
// Wine prefix of its own, so that a box can appear at all; in a build whose release shows
// none, the same tests show that none appears. The other cases are registered only in a build
// that has what they test (CMakeLists.txt), and skip when this program is run by hand elsewhere.

#include "app_folder.hpp"
#include "host_refusal.hpp"
#include "launch_harness.hpp"
#include "message_boxes.hpp"
#include "release_expectations.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/runtime_log_text.hpp"
#include "report/report_layout.hpp"

namespace tovarn::e2e::harness {
namespace {

using boxes::Box;

const VisibleSettings* const visible = release_settings.visible;

bool shows_failures() { return visible != nullptr && visible->failure_dialog; }
bool shows_runtime_missing() { return visible != nullptr && !visible->runtime_missing_text.empty(); }
bool keeps_a_log() { return visible != nullptr && !visible->runtime_log.empty(); }

std::wstring title() { return visible != nullptr ? expected::wide(visible->product_name) : L""; }

// How long a box may take to appear, and a launcher to end once nothing holds it.
constexpr DWORD box_bound_ms = 30000;

// The application folders of these tests: the launcher, and for its runtime the stand-in, a text
// file that cannot be started, or nothing.
const ApplicationLayout with_runtime{.launcher_name = L"Zolw.exe"};
const ApplicationLayout with_unstartable_runtime{.launcher_name = L"Zolw.exe", .program = RuntimeProgram::TextFile};
const ApplicationLayout without_runtime{.launcher_name = L"Zolw.exe", .runtime_folder = false};

class VisibleTest : public ScratchTest {
protected:
    // The environment of a launch whose log, if the release keeps one, goes under the test's
    // own folder: every variable the log's template names is set to a folder there.
    [[nodiscard]] std::vector<std::wstring> environment_with_log_folder() const
    {
        std::vector<std::wstring> environment = plain_environment();
        if (!keeps_a_log()) return environment;
        const std::wstring log_template = expected::wide(visible->runtime_log);
        for (std::size_t at = log_template.find(L"{env:"); at != std::wstring::npos;
             at = log_template.find(L"{env:", at + 1)) {
            const std::size_t close = log_template.find(L'}', at);
            environment.push_back(log_template.substr(at + 5, close - at - 5) + L"=" + under_root(L"Local Data"));
        }
        return environment;
    }

    // Where the log of `app` is with that environment.
    [[nodiscard]] std::wstring log_path(const AppFolder& app, const std::vector<std::wstring>& environment) const
    {
        const std::optional<std::wstring> path = expected::expand(visible->runtime_log, {app.dir(), environment});
        return path.value_or(L"");
    }
};

// The report that standard error gets when the runtime cannot be started, as in a build
// that shows nothing.
std::string unstartable_report(DWORD thread_id, DWORD code, std::string_view tail)
{
    return spawn_failure_header(thread_id, code) + std::string(tail);
}

// The failure box's line about a runtime that could not be started: the system's own text
// for the code, filled by the system with the program's path where it has a place for one
// (as %1 of "Bad EXE format for %1."), and with the path beside it where it has none.
std::wstring unstartable_line(DWORD code, const std::wstring& program)
{
    constexpr std::wstring_view what = L"Nie udało się uruchomić procesu Java";
    const std::wstring text = system_text(code);
    if (text.find(L"%1") == std::wstring::npos) return std::wstring(what) + L" (" + program + L"): " + text;
    wchar_t buffer[4096] = {};
    const DWORD_PTR arguments[] = {reinterpret_cast<DWORD_PTR>(program.c_str())};
    DWORD count = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ARGUMENT_ARRAY, nullptr, code, 0, buffer,
                                 4096, reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(arguments)));
    while (count > 0 && (buffer[count - 1] == L'\r' || buffer[count - 1] == L'\n')) --count;
    return std::wstring(what) + L": " + std::wstring(buffer, count);
}

// The box's text for a report: the release's text, a blank line, the line about the failure,
// a blank line, the report's lines.
std::wstring box_text_for(const std::wstring& line, std::string report)
{
    std::wstring text = expected::wide(visible->failure_text);
    if (!text.empty()) text += L"\n\n";
    text += line;
    if (report.ends_with('\n')) report.pop_back();
    return text + L'\n' + widen(report);
}

// Runs the launcher and, while it runs, takes down the box it shows (dismissing it) or that
// it shows none until it ends.
struct Watched {
    Ended ended;
    std::optional<Box> box;
    bool ran_on_while_shown = false;  // the launcher had not ended while its box was up
    bool in_foreground = false;       // the box was, or became, the foreground window
};

Watched run_watching_boxes(const std::wstring& launcher, const Launch& launch, bool expect_box)
{
    for (;;) {
        const Started started = start(launcher, launch);
        Watched watched;
        if (!started.running.process) {
            watched.ended = finish(started);
            return watched;
        }
        if (expect_box) {
            watched.box = boxes::wait_for_box(started.running.process_id, started.running.process.get(), box_bound_ms);
            if (watched.box) {
                watched.ran_on_while_shown = !has_ended(started.running.process.get());
                watched.in_foreground = boxes::becomes_foreground(watched.box->window, box_bound_ms);
                boxes::dismiss(*watched.box);
            }
        } else if (boxes::showed_a_box_until_it_ended(started.running.process_id, started.running.process.get(),
                                                      box_bound_ms)) {
            watched.box = Box{};
        }
        watched.ended = finish(started, box_bound_ms);
        if (!watched.ended.exit_code || !try_again(watched.ended)) return watched;
    }
}

// ---------------------------------------------------------------------------------------
// The failure box

TEST_F(VisibleTest, FatalFailureShowsItsReportInABoxOnlyWhenTheReleaseAsks)
{
    const AppFolder app(under_root(L"Zolw"), with_unstartable_runtime);
    const std::optional<DWORD> code = creation_error(app.program());
    ASSERT_TRUE(code.has_value());
    const std::wstring variable(backtrace_variable.begin(), backtrace_variable.end());
    struct Case {
        const char* what;
        std::optional<std::wstring> backtrace;  // the variable's value; nothing: unset
    };
    const Case cases[] = {{"no backtrace", std::nullopt}, {"short backtrace", L"1"}, {"full backtrace", L"full"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Launch launch;
        if (c.backtrace) launch.environment.push_back(variable + L"=" + *c.backtrace);
        const Watched watched = run_watching_boxes(app.launcher(), launch, shows_failures());
        // Standard error and the status are those of a build that shows nothing.
        EXPECT_EQ(watched.ended.exit_code, 101u) << how_it_ended(watched.ended);
        const std::string report = watched.ended.report.value_or("");
        const std::string header = spawn_failure_header(watched.ended.thread_id, *code);
        if (!c.backtrace) EXPECT_EQ(report, unstartable_report(watched.ended.thread_id, *code, backtrace_note));
        else EXPECT_TRUE(report.starts_with(header + "stack backtrace:\n")) << report;

        if (!shows_failures()) {
            EXPECT_FALSE(watched.box) << "a box appeared in a build that shows none";
            continue;
        }
        ASSERT_TRUE(watched.box) << "no box appeared; " << how_it_ended(watched.ended);
        // What the box said, for the test's log.
        std::printf("  the box \"%s\" read:\n%s\n", narrow(watched.box->title).c_str(),
                    narrow(watched.box->text).c_str());
        EXPECT_TRUE(watched.ran_on_while_shown) << "the launcher ended while its box was up";
        EXPECT_TRUE(watched.in_foreground);
        EXPECT_EQ(printable(watched.box->title), printable(title()));
        // Without a backtrace the note line about the variable is left out; a backtrace stays.
        const std::string shown = c.backtrace ? report : header;
        EXPECT_EQ(printable(watched.box->text), printable(box_text_for(unstartable_line(*code, app.program()), shown)));
    }
}

TEST_F(VisibleTest, AbsentRuntimeShowsTheReleasesTextOnlyWhenItHasOne)
{
    const AppFolder app(under_root(L"Zolw"), without_runtime);
    const Watched watched = run_watching_boxes(app.launcher(), {}, shows_runtime_missing());
    EXPECT_EQ(watched.ended.exit_code, 0u) << how_it_ended(watched.ended);
    EXPECT_EQ(watched.ended.report, "");
    if (!shows_runtime_missing()) {
        EXPECT_FALSE(watched.box) << "a box appeared in a build that shows none";
        return;
    }
    ASSERT_TRUE(watched.box) << "no box appeared; " << how_it_ended(watched.ended);
    EXPECT_TRUE(watched.ran_on_while_shown);
    EXPECT_TRUE(watched.in_foreground);
    EXPECT_EQ(printable(watched.box->title), printable(title()));
    EXPECT_EQ(printable(watched.box->text), printable(expected::wide(visible->runtime_missing_text)));
}

// A window station of the test's own, which is not visible: what a service or a scheduled
// task with nobody logged on runs in. A box there would wait for ever for a click, so the
// launcher must end as it would without the option. Created for each test, gone with its
// last handle.
class HiddenStation {
public:
    HiddenStation()
    {
        static unsigned counter = 0;
        name_ = L"TovarnHidden" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter);
        station_ = CreateWindowStationW(name_.c_str(), 0, WINSTA_ALL_ACCESS, nullptr);
        if (station_ == nullptr) return;
        HWINSTA own = GetProcessWindowStation();
        // A desktop belongs to the station of the process that creates it.
        if (SetProcessWindowStation(station_)) {
            desktop_ = CreateDesktopW(L"Default", nullptr, nullptr, 0, GENERIC_ALL, nullptr);
            SetProcessWindowStation(own);
        }
    }
    ~HiddenStation()
    {
        if (desktop_ != nullptr) CloseDesktop(desktop_);
        if (station_ != nullptr) CloseWindowStation(station_);
    }
    HiddenStation(const HiddenStation&) = delete;
    HiddenStation& operator=(const HiddenStation&) = delete;

    [[nodiscard]] bool ready() const { return desktop_ != nullptr; }
    [[nodiscard]] std::wstring desktop() const { return name_ + L"\\Default"; }
    [[nodiscard]] bool visible() const
    {
        USEROBJECTFLAGS flags{};
        DWORD needed = 0;
        return GetUserObjectInformationW(station_, UOI_FLAGS, &flags, sizeof flags, &needed) &&
               (flags.dwFlags & WSF_VISIBLE) != 0;
    }

private:
    std::wstring name_;
    HWINSTA station_ = nullptr;
    HDESK desktop_ = nullptr;
};

// The cases of a build that shows a box (CMakeLists.txt registers them only there).
class ShownBoxes : public VisibleTest {
protected:
    void SetUp() override
    {
        VisibleTest::SetUp();
        if (!shows_failures() && !shows_runtime_missing()) GTEST_SKIP() << "this build shows no message box";
    }
};

TEST_F(ShownBoxes, NoBoxOnAWindowStationNobodySees)
{
    const HiddenStation station;
    ASSERT_TRUE(station.ready()) << "cannot make a window station: error " << GetLastError();
    ASSERT_FALSE(station.visible());

    Launch launch;
    launch.desktop = station.desktop();
    if (shows_failures()) {
        const AppFolder app(under_root(L"failing"), with_unstartable_runtime);
        const std::optional<DWORD> code = creation_error(app.program());
        ASSERT_TRUE(code.has_value());
        const Ended ended = run_to_end(app.launcher(), launch);
        EXPECT_EQ(ended.exit_code, 101u) << how_it_ended(ended) << " (a box there would never end)";
        EXPECT_EQ(ended.report, unstartable_report(ended.thread_id, *code, backtrace_note));
    }
    if (shows_runtime_missing()) {
        const AppFolder app(under_root(L"absent"), without_runtime);
        const Ended ended = run_to_end(app.launcher(), launch);
        EXPECT_EQ(ended.exit_code, 0u) << how_it_ended(ended) << " (a box there would never end)";
        EXPECT_EQ(ended.report, "");
    }
}

// ---------------------------------------------------------------------------------------
// The runtime's log

// The cases of a build that keeps a log, and of one that also restarts the runtime, or whose
// log's path names a variable, or begins with one (CMakeLists.txt registers each only there).
class RuntimeLog : public VisibleTest {
protected:
    void SetUp() override
    {
        VisibleTest::SetUp();
        if (!keeps_a_log()) GTEST_SKIP() << "this build keeps no log";
    }
};

class RestartedRuntimeLog : public RuntimeLog {
protected:
    void SetUp() override
    {
        RuntimeLog::SetUp();
        if (IsSkipped()) return;
        if (release_settings.restarts == nullptr) GTEST_SKIP() << "this build does not restart the runtime";
    }
};

class LogThroughAVariable : public RuntimeLog {
protected:
    void SetUp() override
    {
        RuntimeLog::SetUp();
        if (IsSkipped()) return;
        if (log_template().find(L"{env:") == std::wstring::npos) GTEST_SKIP() << "the log's template names no variable";
    }
    [[nodiscard]] static std::wstring log_template() { return expected::wide(visible->runtime_log); }
};

class LogUnderAVariable : public LogThroughAVariable {
protected:
    void SetUp() override
    {
        LogThroughAVariable::SetUp();
        if (IsSkipped()) return;
        if (!log_template().starts_with(L"{env:")) GTEST_SKIP() << "the log's template does not start with a variable";
    }
};

// The time at the start of a line the launcher wrote about a run: "--- 2026-12-31 17:14:45
// +01:00 " in that form, or nothing.
std::optional<LocalTime> time_of_line(std::string_view line)
{
    constexpr std::string_view form = "--- dddd-dd-dd dd:dd:dd sdd:dd ";
    if (line.size() < form.size()) return std::nullopt;
    for (std::size_t i = 0; i < form.size(); ++i) {
        const bool digit = line[i] >= '0' && line[i] <= '9';
        if (form[i] == 'd' ? !digit : form[i] == 's' ? line[i] != '+' && line[i] != '-' : line[i] != form[i]) {
            return std::nullopt;
        }
    }
    auto number = [&](std::size_t at, std::size_t count) {
        return static_cast<std::uint16_t>(std::stoi(std::string(line.substr(at, count))));
    };
    const int offset = number(25, 2) * 60 + number(28, 2);
    return LocalTime{number(4, 4),  number(9, 2),  number(12, 2), number(15, 2),
                     number(18, 2), number(21, 2), static_cast<std::int16_t>(line[24] == '-' ? -offset : offset)};
}

// Whether the line is the marker of a start of the runtime by the launcher `launcher_id`,
// whatever its time, and the end line of one of its runs.
bool is_marker_of(std::string_view line, DWORD launcher_id)
{
    const std::optional<LocalTime> time = time_of_line(line);
    return time && line == run_marker(*time, launcher_id);
}
bool is_end_line_of(std::string_view line, DWORD launcher_id, DWORD exit_code, RunFollowUp follow_up)
{
    const std::optional<LocalTime> time = time_of_line(line);
    return time && line == run_end_line(*time, launcher_id, exit_code, follow_up);
}

// Splits off the first line, line feed included.
std::string_view take_line(std::string_view& text)
{
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
    text.remove_prefix(line.size());
    return line;
}

// Splits off the last line, line feed included.
std::string_view take_last_line(std::string_view& text)
{
    const std::size_t end = text.size() > 1 ? text.rfind('\n', text.size() - 2) : std::string_view::npos;
    const std::string_view line = text.substr(end == std::string_view::npos ? 0 : end + 1);
    text.remove_suffix(line.size());
    return line;
}

std::string lines_of(std::string_view tag, unsigned first, unsigned count)
{
    std::string text;
    for (unsigned i = first; i < first + count; ++i) text += stand_in_output_line(tag, i);
    return text;
}

// The environment of a launch with control lines for the stand-in.
std::vector<std::wstring> with_control(std::vector<std::wstring> environment, std::string_view control)
{
    environment.push_back(std::wstring(control_variable) + L"=" + widen(control));
    return environment;
}

// Runs the launcher of `app` with `environment`, whose log cannot be kept: the launch goes on
// and ends as it would without a log, and the runtime's output goes to the null device.
void expect_launch_without_log(const AppFolder& app, const std::vector<std::wstring>& environment)
{
    Launch launch;
    launch.environment = with_control(environment, "tag=lost;script=write:2");
    const Ended ended = run_to_end(app.launcher(), launch);
    EXPECT_EQ(ended.exit_code, 0u) << how_it_ended(ended);
    EXPECT_EQ(ended.report, "");
    const std::optional<RuntimeRecord> record = read_record(app.record_path());
    ASSERT_TRUE(record) << "the runtime did not start";
    EXPECT_TRUE(names_null_device(record->stdout_handle)) << printable(record->stdout_handle);
    EXPECT_TRUE(names_null_device(record->stderr_handle)) << printable(record->stderr_handle);
}

TEST_F(RuntimeLog, LogHoldsEveryByteOfBothStreamsInOrderAfterTheRunMarker)
{
    const AppFolder app(under_root(L"Zolw"), with_runtime);
    const std::vector<std::wstring> environment = with_control(environment_with_log_folder(), "tag=run;script=write:2000");
    const std::wstring log = log_path(app, environment);
    // Its folders are not there yet: the launcher makes them.
    ASSERT_FALSE(exists(log.substr(0, log.rfind(L'\\'))));

    std::string expected_log;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run == 1 ? "first run" : "second run, appended");
        Launch launch;
        launch.environment = environment;
        const Ended ended = run_to_end(app.launcher(), launch);
        ASSERT_EQ(ended.exit_code, 0u) << how_it_ended(ended);
        EXPECT_EQ(ended.report, "");
        const std::optional<std::string> content = read_file(log);
        ASSERT_TRUE(content) << "no log at " << printable(log);
        std::string_view rest = *content;
        ASSERT_TRUE(rest.starts_with(expected_log)) << "an earlier run's lines are gone";
        rest.remove_prefix(expected_log.size());
        const std::string_view marker = take_line(rest);
        EXPECT_TRUE(is_marker_of(marker, ended.process_id)) << marker;
        const std::string_view end = take_last_line(rest);
        EXPECT_TRUE(is_end_line_of(end, ended.process_id, 0, RunFollowUp::End)) << end;
        EXPECT_EQ(rest, lines_of("run", 0, 2000));
        expected_log = *content;

        // Both streams are the log's file; standard input stays the launcher's (none here).
        const std::optional<RuntimeRecord> record = read_record(app.record_path());
        ASSERT_TRUE(record);
        EXPECT_EQ(record->stdin_handle, handle_none);
        for (const std::wstring* stream : {&record->stdout_handle, &record->stderr_handle}) {
            EXPECT_TRUE(stream->starts_with(L"disk:")) << printable(*stream);
            EXPECT_TRUE(stream->ends_with(log.substr(2))) << printable(*stream);
        }
    }
}

// Each start of the runtime is a run of its own: a restart appends its marker before its
// output, and its end line after it, to the same log, which is set aside (if at all) only
// when the launcher starts.
TEST_F(RestartedRuntimeLog, EachRestartAppendsItsOwnMarker)
{
    const AppFolder app(under_root(L"Zolw"), with_runtime);
    const std::string control =
        "tag=run;script=write:3;exit=" + std::to_string(release_settings.restarts->exit_code) + ",0";
    Launch launch;
    launch.environment = with_control(environment_with_log_folder(), control);
    const std::wstring log = log_path(app, launch.environment);
    const Ended ended = run_to_end(app.launcher(), launch);
    ASSERT_EQ(ended.exit_code, 0u) << how_it_ended(ended);
    EXPECT_EQ(ended.report, "");
    const std::optional<std::string> content = read_file(log);
    ASSERT_TRUE(content) << "no log at " << printable(log);
    std::string_view rest = *content;
    const struct {
        const char* what;
        DWORD exit_code;
        RunFollowUp follow_up;
    } runs[] = {{"the first start", release_settings.restarts->exit_code, RunFollowUp::Restart},
                {"the restart", 0, RunFollowUp::End}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        const std::string_view marker = take_line(rest);
        EXPECT_TRUE(is_marker_of(marker, ended.process_id)) << marker;
        EXPECT_EQ(rest.substr(0, lines_of("run", 0, 3).size()), lines_of("run", 0, 3));
        rest.remove_prefix(std::min(rest.size(), lines_of("run", 0, 3).size()));
        const std::string_view end = take_line(rest);
        EXPECT_TRUE(is_end_line_of(end, ended.process_id, run.exit_code, run.follow_up)) << end;
    }
    EXPECT_EQ(rest, "") << "more than two starts";
}

// Under Wine, appends that two processes make to one file at the same moment are not atomic:
// one overwrites the other and lines are lost, whichever program writes them (measured: two
// writers of 20,000 lines each kept 5,000 to 8,000 apiece; two of 100 lines lost one in 1
// run of 15). Windows appends atomically through FILE_APPEND_DATA handles. So the two
// launchers here run at once, each waiting for its runtime, but their runtimes write by
// turns, told by named events when to go, and B's runtime writes its last lines only once
// A's launcher has ended, its end line written: what the test shows is that both logs' lines
// arrive, neither launcher fails, and neither truncates the file under the other.
TEST_F(RuntimeLog, TwoLaunchersAtOnceBothKeepTheirOutput)
{
    const AppFolder app(under_root(L"Zolw"), with_runtime);
    const std::vector<std::wstring> base = environment_with_log_folder();
    const std::wstring log = log_path(app, base);
    make_folder(log.substr(0, log.rfind(L'\\')));
    const std::string earlier = "an earlier run's last line\r\n";
    write_file(log, earlier);

    const NamedEvent up_a, up_b, turn1, turn2, turn3, turn4;
    auto name = [](const NamedEvent& event) { return narrow(event.name()); };
    Launch a;
    a.environment = with_control(base, "record=a.bin;signal=" + name(up_a) + ";tag=A;script=wait:" + name(turn1) +
                                           ",write:100,set:" + name(turn2) + ",wait:" + name(turn3) +
                                           ",write:100");
    Launch b;
    b.environment = with_control(base, "record=b.bin;signal=" + name(up_b) + ";tag=B;script=wait:" + name(turn2) +
                                           ",write:100,set:" + name(turn3) + ",wait:" + name(turn4) + ",write:100");
    // B starts once A's runtime is up, so that the two markers are not appended at once.
    Started first = start_until_running(app.launcher(), a, up_a.get());
    ASSERT_TRUE(first.runtime_up) << how_it_ended(first);
    Started second = start_until_running(app.launcher(), b, up_b.get());
    ASSERT_TRUE(second.runtime_up) << how_it_ended(second);
    EXPECT_FALSE(has_ended(first.running.process.get())) << "both launchers run at once";

    SetEvent(turn1.get());
    const Ended ended_a = finish(first);
    SetEvent(turn4.get());
    const Ended ended_b = finish(second);
    EXPECT_EQ(ended_a.exit_code, 0u) << how_it_ended(ended_a);
    EXPECT_EQ(ended_b.exit_code, 0u) << how_it_ended(ended_b);

    const std::optional<std::string> content = read_file(log);
    ASSERT_TRUE(content);
    std::string_view rest = *content;
    ASSERT_TRUE(rest.starts_with(earlier)) << "the file was truncated";
    rest.remove_prefix(earlier.size());
    EXPECT_TRUE(is_marker_of(take_line(rest), ended_a.process_id));
    EXPECT_TRUE(is_marker_of(take_line(rest), ended_b.process_id));
    const std::string by_turns = lines_of("A", 0, 100) + lines_of("B", 0, 100) + lines_of("A", 100, 100);
    ASSERT_EQ(rest.substr(0, by_turns.size()), by_turns);
    rest.remove_prefix(by_turns.size());
    EXPECT_TRUE(is_end_line_of(take_line(rest), ended_a.process_id, 0, RunFollowUp::End));
    const std::string_view b_end = take_last_line(rest);
    EXPECT_TRUE(is_end_line_of(b_end, ended_b.process_id, 0, RunFollowUp::End)) << b_end;
    EXPECT_EQ(rest, lines_of("B", 100, 100));
}

TEST_F(RuntimeLog, LogLargerThanTheLimitIsSetAsideAtStart)
{
    const std::size_t limit = static_cast<std::size_t>(visible->runtime_log_limit);
    ASSERT_LE(limit, std::size_t{64} << 20) << "the test writes a log of that size";
    struct Case {
        const char* what;
        std::size_t size;        // of the log before the launch
        bool older_set_aside;    // a <name>.1 from an earlier rotation is there
        bool older_held;         // ... and a process still writes to it (an older runtime)
        bool set_aside;          // expected: the log becomes <name>.1
    };
    const Case cases[] = {
        {"one byte over the limit", limit + 1, false, false, true},
        {"exactly at the limit", limit, false, false, false},
        {"over it, replacing an older one", limit + 1, true, false, true},
        {"over it, the older one still written to", limit + 1, true, true, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AppFolder app(under_root(L"app" + std::to_wstring(++index)), with_runtime);
        std::vector<std::wstring> environment = environment_with_log_folder();
        for (std::wstring& entry : environment) entry = replace_all(entry, L"Local Data", L"Local " + std::to_wstring(index));
        environment = with_control(environment, "tag=new;script=write:4");
        const std::wstring log = log_path(app, environment);
        const std::wstring older = log + L".1";
        make_folder(log.substr(0, log.rfind(L'\\')));
        std::string old_content(c.size, 'x');
        old_content.back() = '\n';
        write_file(log, old_content);
        const std::string older_content = "the run before the last\n";
        if (c.older_set_aside) write_file(older, older_content);
        Handle holder;
        if (c.older_held) {
            holder = Handle(CreateFileW(older.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(holder);
        }

        Launch launch;
        launch.environment = environment;
        const Ended ended = run_to_end(app.launcher(), launch);
        ASSERT_EQ(ended.exit_code, 0u) << how_it_ended(ended);
        const std::optional<std::string> content = read_file(log);
        ASSERT_TRUE(content);
        std::string_view rest = *content;
        if (c.set_aside) {
            EXPECT_EQ(read_file(older), old_content);
        } else {
            ASSERT_TRUE(rest.starts_with(old_content));
            rest.remove_prefix(old_content.size());
            EXPECT_EQ(read_file(older), c.older_set_aside ? std::optional(older_content) : std::nullopt);
        }
        EXPECT_TRUE(is_marker_of(take_line(rest), ended.process_id));
        EXPECT_TRUE(is_end_line_of(take_last_line(rest), ended.process_id, 0, RunFollowUp::End));
        EXPECT_EQ(rest, lines_of("new", 0, 4));
    }
}

// Launchers that find the log too large at the same moment: each sets aside the file it
// measured, so the old log lands in <name>.1 once, whole, and none of them fails. Their
// markers go to the new log at the same moment, where Wine may lose one (see above): only
// that the launches happened is checked of them.
TEST_F(RuntimeLog, LaunchersSettingTheLogAsideAtOnceLoseNoLaunch)
{
    const AppFolder app(under_root(L"Zolw"), with_runtime);
    const std::vector<std::wstring> base = environment_with_log_folder();
    const std::wstring log = log_path(app, base);
    make_folder(log.substr(0, log.rfind(L'\\')));
    std::string old_content(static_cast<std::size_t>(visible->runtime_log_limit) + 100, 'o');
    old_content.back() = '\n';
    write_file(log, old_content);

    constexpr std::size_t count = 4;
    std::vector<NamedEvent> up(count);
    std::vector<Launch> launches(count);
    std::vector<Started> started;
    for (std::size_t i = 0; i < count; ++i) {
        launches[i].environment =
            with_control(base, "record=r" + std::to_string(i) + ".bin;signal=" + narrow(up[i].name()));
        launches[i].suspended = true;
        started.push_back(start(app.launcher(), launches[i]));
        ASSERT_TRUE(started.back().running.process) << "cannot start launcher " << i;
    }
    // Let go together: they race from their first instruction.
    for (const Started& launch : started) ResumeThread(launch.running.thread.get());
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        Ended ended = finish(started[i]);
        // A launch the host refused is started again, alone: the others have passed by then.
        launches[i].suspended = false;
        while (ended.exit_code && try_again(ended)) ended = finish(start(app.launcher(), launches[i]));
        EXPECT_EQ(ended.exit_code, 0u) << how_it_ended(ended);
        EXPECT_EQ(WaitForSingleObject(up[i].get(), 0), WAIT_OBJECT_0) << "its runtime never ran";
    }
    EXPECT_EQ(read_file(log + L".1"), old_content);
    const std::optional<std::string> content = read_file(log);
    ASSERT_TRUE(content);
    EXPECT_TRUE(content->starts_with("--- ")) << *content;
}

TEST_F(LogThroughAVariable, LogThatCannotBeKeptLeavesTheNullDeviceAndTheLaunchGoesOn)
{
    const std::wstring log_template = LogThroughAVariable::log_template();
    const std::wstring blocker = under_root(L"a file");
    write_file(blocker, "in the way\r\n");
    struct Case {
        const char* what;
        std::optional<std::wstring> value;  // of every variable the template names; nothing: unset
        std::wstring made;                  // what must not exist afterwards, when given
    };
    const Case cases[] = {
        {"variable unset", std::nullopt, L""},
        {"variable empty", L"", L""},
        {"a relative folder", L"Local Data", L""},
        {"under a file, where no folder can be made", blocker, L""},
        {"a device on the way", under_root(L"CON"), L"\\\\?\\" + under_root(L"CON")},
        {"the log's name taken by a folder", under_root(L"Taken"), L""},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AppFolder app(under_root(L"app" + std::to_wstring(++index)), with_runtime);
        std::vector<std::wstring> environment = plain_environment();
        for (std::size_t at = log_template.find(L"{env:"); at != std::wstring::npos; at = log_template.find(L"{env:", at + 1)) {
            const std::size_t close = log_template.find(L'}', at);
            if (c.value) environment.push_back(log_template.substr(at + 5, close - at - 5) + L"=" + *c.value);
        }
        if (c.value && *c.value == under_root(L"Taken")) make_folder(log_path(app, environment));

        ASSERT_NO_FATAL_FAILURE(expect_launch_without_log(app, environment));
        if (!c.made.empty()) {
            EXPECT_FALSE(exists(c.made)) << printable(c.made);
        }
    }
}

TEST_F(RuntimeLog, FatalReportIsAppendedToTheLog)
{
    const AppFolder app(under_root(L"Zolw"), with_unstartable_runtime);
    const std::optional<DWORD> code = creation_error(app.program());
    ASSERT_TRUE(code.has_value());
    Launch launch;
    launch.environment = environment_with_log_folder();
    const Watched watched = run_watching_boxes(app.launcher(), launch, shows_failures());
    EXPECT_EQ(watched.ended.exit_code, 101u) << how_it_ended(watched.ended);
    const std::string report = unstartable_report(watched.ended.thread_id, *code, backtrace_note);
    EXPECT_EQ(watched.ended.report, report);

    const std::optional<std::string> content = read_file(log_path(app, launch.environment));
    ASSERT_TRUE(content);
    std::string_view rest = *content;
    EXPECT_TRUE(is_marker_of(take_line(rest), watched.ended.process_id));
    EXPECT_EQ(rest, report);
}

// ---------------------------------------------------------------------------------------
// How each run ended, on lines of their own, at the local time

TEST_F(RestartedRuntimeLog, EachRunEndsWithItsStatusAndWhatFollowsUpToTheRestartBound)
{
    const DWORD code = release_settings.restarts->exit_code;
    const AppFolder app(under_root(L"Zolw"), with_runtime);
    Launch launch;
    // Every run asks for a restart, and takes less than the bound's time.
    launch.environment = with_control(environment_with_log_folder(), "tag=run;script=write:1;exit=" + std::to_string(code));
    const std::wstring log = log_path(app, launch.environment);
    const Ended ended = run_to_end(app.launcher(), launch);
    ASSERT_EQ(ended.exit_code, 0u) << how_it_ended(ended);
    const std::optional<std::string> content = read_file(log);
    ASSERT_TRUE(content) << "no log at " << printable(log);
    std::string_view rest = *content;
    const std::uint32_t restarts = release_settings.restarts->limit.quick_restarts;
    for (std::uint32_t run = 0; run <= restarts; ++run) {
        SCOPED_TRACE(run);
        EXPECT_TRUE(is_marker_of(take_line(rest), ended.process_id));
        EXPECT_EQ(take_line(rest), lines_of("run", 0, 1));
        const std::string_view end = take_line(rest);
        EXPECT_TRUE(is_end_line_of(end, ended.process_id, code,
                                   run < restarts ? RunFollowUp::Restart : RunFollowUp::RestartBoundReached))
            << end;
    }
    EXPECT_EQ(rest, "") << "more starts than the bound allows";
}

// The runtime's output here ends without a line feed, in a log whose last line had none
// either: each line of the launcher's starts on a line of its own all the same.
TEST_F(RuntimeLog, EveryLineOfTheLauncherStartsOnALineOfItsOwn)
{
    const AppFolder app(under_root(L"Zolw"), with_runtime);
    const bool restarts = release_settings.restarts != nullptr;
    const DWORD code = restarts ? release_settings.restarts->exit_code : 0;
    Launch launch;
    launch.environment = with_control(environment_with_log_folder(),
                                      "script=text:cut short;exit=" + std::to_string(code) + ",0");
    const std::wstring log = log_path(app, launch.environment);
    make_folder(log.substr(0, log.rfind(L'\\')));
    const std::string earlier = "an earlier run's last line, cut short";
    write_file(log, earlier);
    const Ended ended = run_to_end(app.launcher(), launch);
    ASSERT_EQ(ended.exit_code, 0u) << how_it_ended(ended);
    const std::optional<std::string> content = read_file(log);
    ASSERT_TRUE(content);
    std::string_view rest = *content;
    EXPECT_EQ(take_line(rest), earlier + "\n");
    const struct {
        const char* what;
        DWORD exit_code;
        RunFollowUp follow_up;
    } runs[] = {{"a run that asks for a restart", code, RunFollowUp::Restart}, {"the last run", 0, RunFollowUp::End}};
    for (const auto& run : runs) {
        if (!restarts && run.follow_up == RunFollowUp::Restart) continue;
        SCOPED_TRACE(run.what);
        const std::string_view marker = take_line(rest);
        EXPECT_TRUE(is_marker_of(marker, ended.process_id)) << marker;
        EXPECT_EQ(take_line(rest), "cut short\n");
        const std::string_view end = take_line(rest);
        EXPECT_TRUE(is_end_line_of(end, ended.process_id, run.exit_code, run.follow_up)) << end;
    }
    EXPECT_EQ(rest, "");
}

// The local time now, with its offset, as the test itself reads it.
LocalTime local_time_now()
{
    SYSTEMTIME utc{}, local{};
    GetSystemTime(&utc);
    EXPECT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local));
    const LocalTime as_utc{utc.wYear, utc.wMonth, utc.wDay, utc.wHour, utc.wMinute, utc.wSecond};
    LocalTime time{local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond};
    time.utc_offset_minutes = utc_offset_minutes(time, as_utc);
    return time;
}

bool not_after(const LocalTime& a, const LocalTime& b)
{
    const auto fields = [](const LocalTime& t) { return std::tuple(t.year, t.month, t.day, t.hour, t.minute, t.second); };
    return fields(a) <= fields(b);
}

// The suite runs in a time zone of its own, 5 hours 45 minutes east of UTC (TZ, in
// CMakeLists.txt), so that the local time and its offset differ from UTC's.
TEST_F(RuntimeLog, LinesGiveTheLocalTimeAndItsOffsetFromUtc)
{
    const AppFolder app(under_root(L"Zolw"), with_runtime);
    Launch launch;
    launch.environment = with_control(environment_with_log_folder(), "exit=0");
    const std::wstring log = log_path(app, launch.environment);
    const LocalTime before = local_time_now();
    const Ended ended = run_to_end(app.launcher(), launch);
    const LocalTime after = local_time_now();
    ASSERT_EQ(ended.exit_code, 0u) << how_it_ended(ended);
    std::printf("  the test's local time is %+d minutes from UTC\n", before.utc_offset_minutes);
    const std::optional<std::string> content = read_file(log);
    ASSERT_TRUE(content);
    std::string_view rest = *content;
    for (const char* line : {"the marker", "the end line"}) {
        SCOPED_TRACE(line);
        const std::optional<LocalTime> time = time_of_line(take_line(rest));
        ASSERT_TRUE(time);
        EXPECT_EQ(time->utc_offset_minutes, before.utc_offset_minutes);
        EXPECT_TRUE(not_after(before, *time) && not_after(*time, after)) << "not the local time of the run";
    }
}

// ---------------------------------------------------------------------------------------
// Links planted at the log's place

// A symbolic link at `link` to `target`: under Wine a Unix one, made by ln, as any user of
// the machine can; on Windows one of its own, which needs the developer mode or the privilege
// to create them. Gives whether it was made.
constexpr const char* cannot_link = "cannot make a symbolic link here (on Windows: the developer mode or the privilege)";
bool make_symbolic_link(const std::wstring& link, const std::wstring& target, bool to_folder)
{
    if (!under_wine()) {
        const DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE | (to_folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
        return CreateSymbolicLinkW(link.c_str(), target.c_str(), flags) != 0;
    }
    std::string unix_link = unix_name(link), unix_target = unix_name(target);
    if (unix_link.empty() || unix_target.empty()) return false;
    return run_unix({"/bin/ln", "-s", "--", unix_target, unix_link});
}

// Removes the link itself, never what it leads to.
void remove_symbolic_link(const std::wstring& link, bool to_folder)
{
    if (under_wine()) {
        EXPECT_TRUE(run_unix({"/bin/rm", "-f", "--", unix_name(link)}));
    } else if (to_folder) {
        EXPECT_TRUE(RemoveDirectoryW(link.c_str()));
    } else {
        EXPECT_TRUE(DeleteFileW(link.c_str()));
    }
}

// The files under a folder, each with its bytes, in the order found; a folder's name ends
// with a backslash.
std::vector<std::pair<std::wstring, std::string>> listing(const std::wstring& folder, const std::wstring& prefix = {})
{
    std::vector<std::pair<std::wstring, std::string>> entries;
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW(join(folder, L"*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return entries;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            entries.emplace_back(prefix + name + L"\\", "");
            for (auto& entry : listing(join(folder, name), prefix + name + L"\\")) entries.push_back(std::move(entry));
        } else {
            entries.emplace_back(prefix + name, read_file(join(folder, name)).value_or("<unreadable>"));
        }
    } while (FindNextFileW(search, &data));
    FindClose(search);
    std::sort(entries.begin(), entries.end());
    return entries;
}

// A hard link or a symbolic link at the log's name, or a symbolic link in place of a folder on
// its path, each leading to a file of another's: the launcher writes none of it, sets none of it
// aside and makes nothing there; the runtime's output goes to the null device and the launch
// goes on. The file is larger than the log's limit, so that a launcher that took it for the log
// would set it aside.
TEST_F(LogUnderAVariable, LinksAtTheLogsPlaceLeaveEveryOtherFileAsItIs)
{
    const std::wstring log_template = LogUnderAVariable::log_template();
    enum class Plant { HardLink, LinkToFile, LinkToMissingFile, LinkToFolder, FolderLinkOnTheWay };
    struct Case {
        const char* what;
        Plant plant;
    };
    const Case cases[] = {
        {"a hard link at the log's name", Plant::HardLink},
        {"a symbolic link at the log's name, to a file", Plant::LinkToFile},
        {"a symbolic link at the log's name, to a file not there", Plant::LinkToMissingFile},
        {"a symbolic link at the log's name, to a folder", Plant::LinkToFolder},
        {"a symbolic link to a folder on the log's path", Plant::FolderLinkOnTheWay},
    };
    std::string victim_bytes;
    while (victim_bytes.size() < visible->runtime_log_limit + 1000) victim_bytes += "someone else's line\r\n";
    victim_bytes += "and no line feed at the end";
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++index;
        const AppFolder app(under_root(L"app" + std::to_wstring(index)), with_runtime);
        const std::wstring local = under_root(L"Local " + std::to_wstring(index));
        std::vector<std::wstring> environment = plain_environment();
        const std::size_t close = log_template.find(L'}');
        environment.push_back(log_template.substr(5, close - 5) + L"=" + local);
        const std::wstring log = log_path(app, environment);
        const std::wstring log_folder = log.substr(0, log.rfind(L'\\'));
        const std::wstring outside = under_root(L"outside " + std::to_wstring(index));
        make_folder(outside);

        std::wstring link;
        bool to_folder = false;
        switch (c.plant) {
        case Plant::HardLink:
            make_folder(log_folder);
            write_file(join(outside, L"victim.txt"), victim_bytes);
            ASSERT_TRUE(CreateHardLinkW(log.c_str(), join(outside, L"victim.txt").c_str(), nullptr)) << GetLastError();
            break;
        case Plant::LinkToFile:
            make_folder(log_folder);
            write_file(join(outside, L"victim.txt"), victim_bytes);
            link = log;
            if (!make_symbolic_link(link, join(outside, L"victim.txt"), false)) {
                ASSERT_FALSE(under_wine()) << "ln made no link";
                GTEST_SKIP() << cannot_link;
            }
            break;
        case Plant::LinkToMissingFile:
            make_folder(log_folder);
            link = log;
            if (!make_symbolic_link(link, join(outside, L"made by nobody.txt"), false)) {
                ASSERT_FALSE(under_wine()) << "ln made no link";
                GTEST_SKIP() << cannot_link;
            }
            break;
        case Plant::LinkToFolder:
            make_folder(log_folder);
            make_folder(join(outside, L"folder"));
            write_file(join(outside, L"folder\\victim.txt"), victim_bytes);
            link = log;
            to_folder = true;
            if (!make_symbolic_link(link, join(outside, L"folder"), true)) {
                ASSERT_FALSE(under_wine()) << "ln made no link";
                GTEST_SKIP() << cannot_link;
            }
            break;
        case Plant::FolderLinkOnTheWay: {
            // The first folder below the variable's stands for one of another's, which holds a
            // file at the log's place.
            const std::wstring below = log.substr(local.size() + 1);
            const std::size_t separator = below.find(L'\\');
            if (separator == std::wstring::npos) GTEST_SKIP() << "the log's template names no folder below its variable";
            make_folder(local);
            const std::wstring target = join(outside, L"tree");
            make_folder(join(target, below.substr(0, below.rfind(L'\\'))));
            write_file(join(target, below), victim_bytes);
            link = join(local, below.substr(0, separator));
            to_folder = true;
            if (!make_symbolic_link(link, target, true)) {
                ASSERT_FALSE(under_wine()) << "ln made no link";
                GTEST_SKIP() << cannot_link;
            }
            break;
        }
        }
        const auto before = listing(outside);

        ASSERT_NO_FATAL_FAILURE(expect_launch_without_log(app, environment));
        // Every file there as it was, byte for byte, none set aside as .1, none made.
        const auto after = listing(outside);
        EXPECT_EQ(after, before);
        for (const auto& [name, bytes] : after) {
            if (!name.ends_with(L"\\")) {
                EXPECT_EQ(bytes, victim_bytes) << printable(name);
            }
        }
        EXPECT_FALSE(exists(log + L".1"));
        if (!link.empty()) remove_symbolic_link(link, to_folder);
    }
}

// The variable may name the log's folder in any form that Windows reads as that folder: by
// its short name, in other letter case, verbatim, with forward slashes, through . and ..; the
// log is kept all the same, where it is. (The launcher compares the name Windows gives the
// open file with the path, and must not take these for links.)
TEST_F(LogUnderAVariable, TheLogIsKeptWhicheverWayItsPathIsSpelled)
{
    const std::wstring log_template = LogUnderAVariable::log_template();
    const std::wstring variable = log_template.substr(5, log_template.find(L'}') - 5);
    struct Case {
        const char* what;
        std::wstring (*spelled)(const std::wstring& folder);
    };
    const Case cases[] = {
        {"as it is", [](const std::wstring& folder) { return folder; }},
        {"by its short names",
         [](const std::wstring& folder) {
             wchar_t buffer[MAX_PATH];
             const DWORD n = GetShortPathNameW(folder.c_str(), buffer, MAX_PATH);
             return n > 0 && n < MAX_PATH ? std::wstring(buffer, n) : folder;
         }},
        {"in capitals",
         [](const std::wstring& folder) {
             std::wstring upper = folder;
             CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
             return upper;
         }},
        {"verbatim", [](const std::wstring& folder) { return L"\\\\?\\" + folder; }},
        {"with forward slashes", [](const std::wstring& folder) { return replace_all(folder, L"\\", L"/"); }},
        {"through . and ..",
         [](const std::wstring& folder) {
             const std::size_t last = folder.rfind(L'\\');
             return folder.substr(0, last) + L"\\.\\elsewhere\\.." + folder.substr(last);
         }},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++index;
        const AppFolder app(under_root(L"app" + std::to_wstring(index)), with_runtime);
        const std::wstring local = under_root(L"Local Data " + std::to_wstring(index));
        make_folder(local);
        const std::wstring spelled = c.spelled(local);
        if (index > 1 && spelled == local) {
            std::printf("  %s: spelled as it is here\n", c.what);
        }
        std::vector<std::wstring> environment = plain_environment();
        environment.push_back(variable + L"=" + spelled);
        const std::wstring log = log_path(app, {plain_environment().front(), variable + L"=" + local});

        Launch launch;
        launch.environment = with_control(environment, "tag=kept;script=write:2");
        const Ended ended = run_to_end(app.launcher(), launch);
        EXPECT_EQ(ended.exit_code, 0u) << how_it_ended(ended);
        const std::optional<std::string> content = read_file(log);
        ASSERT_TRUE(content) << "no log at " << printable(log) << " for " << printable(spelled);
        std::string_view rest = *content;
        EXPECT_TRUE(is_marker_of(take_line(rest), ended.process_id));
        EXPECT_TRUE(is_end_line_of(take_last_line(rest), ended.process_id, 0, RunFollowUp::End));
        EXPECT_EQ(rest, lines_of("kept", 0, 2));
    }
}

}  // namespace
}  // namespace tovarn::e2e::harness
