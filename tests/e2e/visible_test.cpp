// End-to-end runs of the real launcher for what a release makes visible: the message box of a
// fatal failure and of an absent runtime, found on the screen, read back and dismissed as a
// person would; no box where nobody can see one; and the runtime's log, its run markers, its
// rotation, two launchers at once, and the places where no log can be kept.
//
// The test program runs with an X display of its own (xvfb-run, see CMakeLists.txt), in a
// Wine prefix of its own, so that a box can appear at all; in a build whose release shows
// none, the same tests show that none appears. The log's tests skip in a build that keeps
// no log.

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
#include <vector>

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

enum class Runtime { StandIn, TextFile, Absent };

// An application folder: the launcher, and for its runtime the stand-in, a text file that
// cannot be started, or nothing.
class App {
public:
    App(std::wstring folder, Runtime runtime) : folder_(std::move(folder))
    {
        make_folder(join(folder_, L"lib"));
        launcher_ = join(folder_, L"Zolw.exe");
        copy_file(launcher_source(), launcher_);
        if (runtime == Runtime::Absent) return;
        make_folder(join(folder_, L"jre\\bin"));
        if (runtime == Runtime::StandIn) copy_file(stand_in_source(), program());
        else write_file(program(), "This is not a program.\r\n");
    }

    [[nodiscard]] const std::wstring& folder() const { return folder_; }
    [[nodiscard]] const std::wstring& launcher() const { return launcher_; }
    [[nodiscard]] std::wstring program() const { return join(folder_, L"jre\\bin\\javaw.exe"); }
    [[nodiscard]] std::wstring record_path(std::wstring_view name = record_file_name) const
    {
        return join(folder_, L"jre\\bin\\" + std::wstring(name));
    }
    void control(std::string_view text) const { write_file(join(folder_, L"jre\\bin\\control.txt"), text); }

private:
    std::wstring folder_;
    std::wstring launcher_;
};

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
    [[nodiscard]] std::wstring log_path(const App& app, const std::vector<std::wstring>& environment) const
    {
        const std::optional<std::wstring> path = expected::expand(visible->runtime_log, {app.folder(), environment});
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
    bool in_foreground = false;       // the box was the foreground window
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
                watched.in_foreground = GetForegroundWindow() == watched.box->window;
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
    const App app(under_root(L"Zolw"), Runtime::TextFile);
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
    const App app(under_root(L"Zolw"), Runtime::Absent);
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

TEST_F(VisibleTest, NoBoxOnAWindowStationNobodySees)
{
    if (!shows_failures() && !shows_runtime_missing()) GTEST_SKIP() << "this build shows no message box";
    const HiddenStation station;
    ASSERT_TRUE(station.ready()) << "cannot make a window station: error " << GetLastError();
    ASSERT_FALSE(station.visible());

    Launch launch;
    launch.desktop = station.desktop();
    if (shows_failures()) {
        const App app(under_root(L"failing"), Runtime::TextFile);
        const std::optional<DWORD> code = creation_error(app.program());
        ASSERT_TRUE(code.has_value());
        const Ended ended = run_to_end(app.launcher(), launch);
        EXPECT_EQ(ended.exit_code, 101u) << how_it_ended(ended) << " (a box there would never end)";
        EXPECT_EQ(ended.report, unstartable_report(ended.thread_id, *code, backtrace_note));
    }
    if (shows_runtime_missing()) {
        const App app(under_root(L"absent"), Runtime::Absent);
        const Ended ended = run_to_end(app.launcher(), launch);
        EXPECT_EQ(ended.exit_code, 0u) << how_it_ended(ended) << " (a box there would never end)";
        EXPECT_EQ(ended.report, "");
    }
}

// ---------------------------------------------------------------------------------------
// The runtime's log

// What the run marker says, apart from the time: "--- <date> <time> launcher process <pid>
// starts the runtime ---" and a line feed. The time is checked for its form.
bool is_marker_of(std::string_view line, DWORD launcher_id)
{
    const std::string tail = " launcher process " + std::to_string(launcher_id) + " starts the runtime ---\n";
    constexpr std::string_view form = "--- dddd-dd-dd dd:dd:dd";
    if (line.size() != form.size() + tail.size() || !line.ends_with(tail)) return false;
    for (std::size_t i = 0; i < form.size(); ++i) {
        const bool digit = line[i] >= '0' && line[i] <= '9';
        if (form[i] == 'd' ? !digit : line[i] != form[i]) return false;
    }
    return true;
}

// Splits off the first line, line feed included.
std::string_view take_line(std::string_view& text)
{
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
    text.remove_prefix(line.size());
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

TEST_F(VisibleTest, LogHoldsEveryByteOfBothStreamsInOrderAfterTheRunMarker)
{
    if (!keeps_a_log()) GTEST_SKIP() << "this build keeps no log";
    const App app(under_root(L"Zolw"), Runtime::StandIn);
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
// output, to the same log, which is set aside (if at all) only when the launcher starts.
TEST_F(VisibleTest, EachRestartAppendsItsOwnMarker)
{
    if (!keeps_a_log()) GTEST_SKIP() << "this build keeps no log";
    if (release_settings.restarts == nullptr) GTEST_SKIP() << "this build does not restart the runtime";
    const App app(under_root(L"Zolw"), Runtime::StandIn);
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
    for (const char* run : {"the first start", "the restart"}) {
        SCOPED_TRACE(run);
        const std::string_view marker = take_line(rest);
        EXPECT_TRUE(is_marker_of(marker, ended.process_id)) << marker;
        EXPECT_EQ(rest.substr(0, lines_of("run", 0, 3).size()), lines_of("run", 0, 3));
        rest.remove_prefix(std::min(rest.size(), lines_of("run", 0, 3).size()));
    }
    EXPECT_EQ(rest, "") << "more than two starts";
}

// Under Wine, appends that two processes make to one file at the same moment are not atomic:
// one overwrites the other and lines are lost, whichever program writes them (measured: two
// writers of 20,000 lines each kept 5,000 to 8,000 apiece; two of 100 lines lost one in 1
// run of 15). Windows appends atomically through FILE_APPEND_DATA handles. So the two
// launchers here run at once, each waiting for its runtime, but their runtimes write by
// turns, told by named events when to go: what the test shows is that both logs' lines
// arrive, neither launcher fails, and neither truncates the file under the other.
TEST_F(VisibleTest, TwoLaunchersAtOnceBothKeepTheirOutput)
{
    if (!keeps_a_log()) GTEST_SKIP() << "this build keeps no log";
    const App app(under_root(L"Zolw"), Runtime::StandIn);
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
                                           ",write:100,set:" + name(turn4));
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
    EXPECT_EQ(rest, lines_of("A", 0, 100) + lines_of("B", 0, 100) + lines_of("A", 100, 100) + lines_of("B", 100, 100));
}

TEST_F(VisibleTest, LogLargerThanTheLimitIsSetAsideAtStart)
{
    if (!keeps_a_log()) GTEST_SKIP() << "this build keeps no log";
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
        const App app(under_root(L"app" + std::to_wstring(++index)), Runtime::StandIn);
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
        EXPECT_EQ(rest, lines_of("new", 0, 4));
    }
}

// Launchers that find the log too large at the same moment: each sets aside the file it
// measured, so the old log lands in <name>.1 once, whole, and none of them fails. Their
// markers go to the new log at the same moment, where Wine may lose one (see above): only
// that the launches happened is checked of them.
TEST_F(VisibleTest, LaunchersSettingTheLogAsideAtOnceLoseNoLaunch)
{
    if (!keeps_a_log()) GTEST_SKIP() << "this build keeps no log";
    const App app(under_root(L"Zolw"), Runtime::StandIn);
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

TEST_F(VisibleTest, LogThatCannotBeKeptLeavesTheNullDeviceAndTheLaunchGoesOn)
{
    if (!keeps_a_log()) GTEST_SKIP() << "this build keeps no log";
    const std::wstring log_template = expected::wide(visible->runtime_log);
    if (log_template.find(L"{env:") == std::wstring::npos) GTEST_SKIP() << "the log's template names no variable";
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
        const App app(under_root(L"app" + std::to_wstring(++index)), Runtime::StandIn);
        std::vector<std::wstring> environment = plain_environment();
        for (std::size_t at = log_template.find(L"{env:"); at != std::wstring::npos; at = log_template.find(L"{env:", at + 1)) {
            const std::size_t close = log_template.find(L'}', at);
            if (c.value) environment.push_back(log_template.substr(at + 5, close - at - 5) + L"=" + *c.value);
        }
        if (c.value && *c.value == under_root(L"Taken")) make_folder(log_path(app, environment));

        Launch launch;
        launch.environment = with_control(environment, "tag=lost;script=write:2");
        const Ended ended = run_to_end(app.launcher(), launch);
        EXPECT_EQ(ended.exit_code, 0u) << how_it_ended(ended);
        EXPECT_EQ(ended.report, "");
        const std::optional<RuntimeRecord> record = read_record(app.record_path());
        ASSERT_TRUE(record) << "the runtime did not start";
        EXPECT_TRUE(names_null_device(record->stdout_handle)) << printable(record->stdout_handle);
        EXPECT_TRUE(names_null_device(record->stderr_handle)) << printable(record->stderr_handle);
        if (!c.made.empty()) {
            EXPECT_FALSE(exists(c.made)) << printable(c.made);
        }
    }
}

TEST_F(VisibleTest, FatalReportIsAppendedToTheLog)
{
    if (!keeps_a_log()) GTEST_SKIP() << "this build keeps no log";
    const App app(under_root(L"Zolw"), Runtime::TextFile);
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

}  // namespace
}  // namespace tovarn::e2e::harness
