// A release that passes the launcher's arguments on (TOVARN_FORWARD_ARGUMENTS=ON): the real
// launcher is started with a command line of the test's making, and the stand-in runtime
// must split its own line back to exactly the launcher's arguments after the main class,
// unit for unit. In a build that does not forward, every test here is skipped; the other
// end-to-end tests then check that arguments are ignored.

#include "app_folder.hpp"
#include "host_refusal.hpp"
#include "launch_harness.hpp"
#include "release_expectations.hpp"

#include <shellapi.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "argument_lists.hpp"
#include "platform/command_line.hpp"

namespace tovarn::e2e::harness {
namespace {

using Arguments = std::vector<std::wstring>;

constexpr std::size_t create_process_limit = 32767;  // units, the terminator included
constexpr std::string_view spawn_failed = "Nie udało się uruchomić procesu Java";

Arguments split_by_the_system(const std::wstring& line)
{
    int count = 0;
    LPWSTR* split = CommandLineToArgvW(line.c_str(), &count);
    if (split == nullptr) return {L"<CommandLineToArgvW failed>"};
    Arguments tokens(split, split + count);
    LocalFree(split);
    return tokens;
}

Arguments wide_list(const std::vector<std::u16string>& list)
{
    Arguments out;
    for (const std::u16string& item : list) out.push_back(expected::wide(item));
    return out;
}

// The command line as the launcher's own quoting writes it.
std::wstring command_line(const std::wstring& program, const Arguments& arguments)
{
    std::vector<std::u16string> units;
    for (const std::wstring& argument : arguments) units.push_back(expected::units(argument));
    const Result<std::u16string> line = build_command_line(expected::units(program), units);
    return line ? expected::wide(*line) : std::wstring(L"<refused>");
}

std::string shown(const Arguments& list)
{
    std::string text;
    for (const std::wstring& item : list) text += "[" + printable(item) + "]";
    return text;
}

class Forwarding : public ScratchTest {
protected:
    void SetUp() override
    {
        ScratchTest::SetUp();
        if (!expected::forwards()) {
            GTEST_SKIP() << "this build does not pass the launcher's arguments on "
                            "(TOVARN_FORWARD_ARGUMENTS is OFF)";
        }
        app_.emplace(under_root(L"App Folder"));
    }

    // javaw.exe, or the console launcher's java.exe.
    [[nodiscard]] std::wstring program() const { return app_->program(); }
    [[nodiscard]] std::wstring class_path() const { return join(app_->dir(), L"lib\\*"); }

    // What the runtime should be started with when the launcher is given `forwarded`.
    [[nodiscard]] Arguments runtime_tokens(const Arguments& forwarded) const
    {
        Arguments tokens = expected::runtime_arguments({app_->dir(), plain_environment()}, class_path(), forwarded);
        tokens.insert(tokens.begin(), program());
        return tokens;
    }

    // The launcher's command line for `forwarded`: its path in quotes, then the arguments.
    [[nodiscard]] std::wstring launcher_line(const Arguments& forwarded) const
    {
        return command_line(app_->launcher(), forwarded);
    }

    // The runtime's command line for `forwarded`, as the launcher's quoting writes it.
    [[nodiscard]] std::wstring runtime_line(const Arguments& forwarded) const
    {
        return command_line(program(),
                            expected::runtime_arguments({app_->dir(), plain_environment()}, class_path(), forwarded));
    }

    struct Outcome {
        Ended ended;
        std::optional<RuntimeRecord> record;
    };

    // Starts the launcher with exactly `line` as its command line, again after a refusal of
    // the host, and waits for its end.
    [[nodiscard]] Outcome run(const std::wstring& line) const
    {
        DeleteFileW(app_->record_path().c_str());
        const std::wstring prefix = L"\"" + app_->launcher() + L"\"";
        Launch launch;
        // A console launcher gets a console of its own, without a window.
        if (expected::console()) launch.creation_flags = CREATE_NO_WINDOW;
        // The harness writes the quoted path, one space and the arguments.
        if (line.size() > prefix.size()) launch.arguments = line.substr(prefix.size() + 1);
        Outcome outcome{run_to_end(app_->launcher(), launch), std::nullopt};
        outcome.record = app_->record();
        return outcome;
    }

    // Passes `forwarded` on and checks what the runtime received: exactly the command line
    // that the launcher's quoting writes for it, which splits back to the program, the
    // release's arguments and every forwarded argument unchanged.
    void expect_forwarded(const Arguments& forwarded) const
    {
        const std::wstring line = launcher_line(forwarded);
        Arguments given = forwarded;
        given.insert(given.begin(), app_->launcher());
        ASSERT_EQ(shown(split_by_the_system(line)), shown(given)) << "the test's own line is wrong";

        const Outcome outcome = run(line);
        ASSERT_EQ(outcome.ended.exit_code, 0u) << how_it_ended(outcome.ended);
        EXPECT_EQ(outcome.ended.report, "");
        ASSERT_TRUE(outcome.record) << "the runtime left no record";
        EXPECT_EQ(shown(split_by_the_system(outcome.record->command_line)), shown(runtime_tokens(forwarded)));
        EXPECT_EQ(printable(outcome.record->command_line), printable(runtime_line(forwarded)));
    }

    std::optional<AppFolder> app_;
};

TEST_F(Forwarding, HardArgumentsArriveUnitForUnit)
{
    for (const testing::ArgumentList& c : testing::hard_argument_lists()) {
        SCOPED_TRACE(c.what);
        expect_forwarded(wide_list(c.arguments));
    }
}

TEST_F(Forwarding, GeneratedArgumentListsArriveUnitForUnit)
{
    testing::ArgumentGenerator generator(0x46'57'44'2D'45'32'45ULL);
    for (int i = 0; i < 40; ++i) {
        const Arguments forwarded = wide_list(generator.arguments());
        SCOPED_TRACE(shown(forwarded));
        expect_forwarded(forwarded);
    }
}

// Arguments that fill the launcher's command line to exactly `units` units.
Arguments filling(const std::wstring& launcher, std::size_t units)
{
    Arguments forwarded;
    const std::wstring piece = L"Zażółć \"gęślą\" jaźń\\\\\" \t" + std::wstring(1, L'\xD800') + L"\\";
    while (command_line(launcher, forwarded).size() + 400 < units) {
        forwarded.push_back(piece + std::wstring(200, L'x'));
    }
    // The last one, without anything to quote or escape, takes what is left after its space.
    const std::size_t used = command_line(launcher, forwarded).size() + 1;
    forwarded.push_back(std::wstring(units - used, L'y'));
    return forwarded;
}

TEST_F(Forwarding, ALauncherLineOf32000Units)
{
    const Arguments forwarded = filling(app_->launcher(), 32000);
    ASSERT_EQ(launcher_line(forwarded).size(), 32000u);
    const std::size_t runtime_units = runtime_line(forwarded).size();
    std::printf("launcher line: 32000 units; runtime line: %zu units\n", runtime_units);
    ASSERT_LT(runtime_units + 1, create_process_limit) << "the folder is too long for this test";
    expect_forwarded(forwarded);
}

// The error that CreateProcessW gives here for a command line of `units` units, or nothing
// when it starts the program.
std::optional<DWORD> creation_error_for_length(const std::wstring& program, std::size_t units)
{
    std::wstring line = L"\"" + program + L"\" ";
    line.append(units - line.size(), L'x');
    return creation_error_for_line(program, std::move(line));
}

// A launcher that refused its runtime's line as too long: status 101, no runtime, and the
// spawn failure with the error that Windows gives for such a line.
void expect_refused_as_too_long(const Ended& ended, bool runtime_started)
{
    EXPECT_EQ(ended.exit_code, 101u) << how_it_ended(ended);
    EXPECT_FALSE(runtime_started) << "the runtime was started";
    // The report names the creation's error; its kind and text are the report's own business.
    const std::string text =
        std::string(spawn_failed) + ": Os { code: " + std::to_string(ERROR_FILENAME_EXCED_RANGE) + ", ";
    EXPECT_NE(ended.report.value_or("").find("\n" + text), std::string::npos) << how_it_ended(ended);
}

TEST_F(Forwarding, ARuntimeLineTooLongForCreateProcessIsTheSpawnFailure)
{
    // The launcher's own line stays within the limit; what it passes on, with the runtime's
    // path, options, class path and main class in front, does not.
    const Arguments forwarded = filling(app_->launcher(), create_process_limit - 1);
    const std::size_t runtime_units = runtime_line(forwarded).size();
    ASSERT_GE(runtime_units + 1, create_process_limit);

    // A release that passes its arguments on limits its line: the launcher refuses it itself,
    // with the error that Windows gives for such a line, whatever this host would do with it
    // (Wine starts the program with the line cut to 32,766 units).
    ASSERT_TRUE(expected::limits_command_line());
    const std::optional<DWORD> host = creation_error_for_length(program(), runtime_units);
    std::printf("this host's CreateProcessW, given the line itself: %s\n",
                host ? ("error " + std::to_string(*host)).c_str() : "starts the program");
    if (host) {
        EXPECT_EQ(*host, static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
    }
    const Outcome outcome = run(launcher_line(forwarded));
    expect_refused_as_too_long(outcome.ended, outcome.record.has_value());
}

TEST_F(Forwarding, ARuntimeLineAtTheLimitArrivesWholeAndOneUnitMoreIsRefused)
{
    // The last argument is plain: each unit more of it is one unit more of the line.
    Arguments forwarded = filling(app_->launcher(), 30000);
    forwarded.back().append(create_process_limit - 1 - runtime_line(forwarded).size(), L'y');
    ASSERT_EQ(runtime_line(forwarded).size() + 1, create_process_limit);
    ASSERT_LT(launcher_line(forwarded).size() + 1, create_process_limit);
    expect_forwarded(forwarded);

    forwarded.back().push_back(L'y');
    const Outcome outcome = run(launcher_line(forwarded));
    expect_refused_as_too_long(outcome.ended, outcome.record.has_value());
}

}  // namespace
}  // namespace tovarn::e2e::harness
