// A release whose inputs name places known only at run time: runtime options with {app} and
// {env:NAME}, user options files, a working folder. Each test takes the templates this build
// was configured with (release_settings), and is registered only in a build that has its kind
// (CMakeLists.txt; run by hand elsewhere, it skips); the expectations come from
// release_expectations.hpp's plain substitution.

#include "app_folder.hpp"
#include "host_refusal.hpp"
#include "launch_harness.hpp"
#include "release_expectations.hpp"

#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "report/report_layout.hpp"

namespace tovarn::e2e::harness {
namespace {

using Arguments = std::vector<std::wstring>;

// The names of the variables that a template names, in order.
std::vector<std::wstring> variables_in(std::u16string_view text)
{
    std::vector<std::wstring> names;
    const std::wstring source = expected::wide(text);
    for (std::size_t at = source.find(L"{env:"); at != std::wstring::npos; at = source.find(L"{env:", at + 1)) {
        const std::size_t close = source.find(L'}', at);
        names.push_back(source.substr(at + 5, close - at - 5));
    }
    return names;
}

bool names_app(std::u16string_view text) { return text.find(u"{app}") != std::u16string_view::npos; }

Arguments split_by_the_system(const std::wstring& line)
{
    int count = 0;
    LPWSTR* split = CommandLineToArgvW(line.c_str(), &count);
    if (split == nullptr) return {L"<CommandLineToArgvW failed>"};
    Arguments tokens(split, split + count);
    LocalFree(split);
    return tokens;
}

std::string shown(const Arguments& list)
{
    std::string text;
    for (const std::wstring& item : list) text += "[" + printable(item) + "]";
    return text;
}

class Templates : public ScratchTest {
protected:
    // Lays out an application folder: the launcher, the stand-in runtime, a lib folder.
    void lay_out(const std::wstring& folder) { app_.emplace(folder, ApplicationLayout{.launcher_name = L"Zolw.exe"}); }

    [[nodiscard]] const std::wstring& folder() const { return app_->dir(); }
    [[nodiscard]] std::wstring program() const { return app_->program(); }
    [[nodiscard]] expected::Surroundings around(const std::vector<std::wstring>& environment) const
    {
        return {folder(), environment};
    }

    // Arguments with the launcher's folder in the form the runtime gets it.
    [[nodiscard]] Arguments in_runtime_folder(Arguments arguments) const
    {
        return expected::in_runtime_folder(std::move(arguments), folder());
    }

    struct Outcome {
        Ended ended;
        std::optional<RuntimeRecord> record;
    };

    // Starts the launcher from the scratch folder with `environment` and waits for its end.
    [[nodiscard]] Outcome run(const std::vector<std::wstring>& environment) const
    {
        DeleteFileW(app_->record_path().c_str());
        Launch launch;
        launch.environment = environment;
        launch.current_dir = root_;
        Outcome outcome{run_to_end(app_->launcher(), launch), std::nullopt};
        outcome.record = app_->record();
        return outcome;
    }

    // Runs with `environment` and checks that the runtime got exactly the release's
    // arguments for it, and started in the folder the release names for it.
    void expect_received(const std::vector<std::wstring>& environment) const
    {
        const Outcome outcome = run(environment);
        ASSERT_EQ(outcome.ended.exit_code, 0u) << how_it_ended(outcome.ended);
        EXPECT_EQ(outcome.ended.report, "");
        ASSERT_TRUE(outcome.record) << "the runtime left no record";
        Arguments expected_tokens = expected::runtime_arguments(around(environment), join(folder(), L"lib\\*"));
        expected_tokens.insert(expected_tokens.begin(), program());
        EXPECT_EQ(shown(split_by_the_system(outcome.record->command_line)), shown(in_runtime_folder(expected_tokens)));
        EXPECT_EQ(printable(outcome.record->current_dir),
                  printable(expected::working_folder(around(environment), root_)));
    }

    std::optional<AppFolder> app_;
};

// ---------------------------------------------------------------------------------------
// {app} in the runtime options

TEST_F(Templates, OptionsNameTheLauncherFolder)
{
    std::vector<std::u16string_view> with_app;
    for (std::u16string_view option : release_settings.runtime_options) {
        if (names_app(option)) with_app.push_back(option);
    }
    if (with_app.empty()) GTEST_SKIP() << "no runtime option of this build names {app}";

    lay_out(under_root(L"Zażółć gęślą jaźń\\Demo Folder"));
    expect_received(plain_environment());
    // Spot checks of the substitution itself: the folder appears unchanged in each option.
    const Outcome outcome = run(plain_environment());
    ASSERT_TRUE(outcome.record);
    const Arguments tokens = split_by_the_system(outcome.record->command_line);
    for (std::u16string_view option : with_app) {
        const std::wstring text = in_runtime_folder({replace_all(expected::wide(option), L"{app}", folder())}).front();
        if (variables_in(option).empty()) {
            EXPECT_NE(std::find(tokens.begin(), tokens.end(), text), tokens.end()) << printable(text);
        }
    }
}

// A folder of 250 units: its runtime's path is longer than a program Windows starts by
// name from most callers, and Wine cannot start it at all. The option must still be
// complete when the runtime does start, and a refusal is the creation's own failure.
TEST_F(Templates, OptionsNameALongLauncherFolder)
{
    bool any = false;
    for (std::u16string_view option : release_settings.runtime_options) any = any || names_app(option);
    if (!any) GTEST_SKIP() << "no runtime option of this build names {app}";

    std::wstring folder = under_root(L"");
    folder.pop_back();
    while (folder.size() < 250) folder += L"\\" + std::wstring(std::min<std::size_t>(100, 249 - folder.size()), L'd');
    ASSERT_EQ(folder.size(), 250u);
    lay_out(folder);
    const std::optional<DWORD> unstartable = creation_error(program());
    if (!unstartable) {
        expect_received(plain_environment());
        return;
    }
    std::printf("a runtime in a 250-unit folder cannot be started here (error %lu)\n",
                static_cast<unsigned long>(*unstartable));
    const Outcome outcome = run(plain_environment());
    expect_refused_start(outcome.ended, *unstartable);
    EXPECT_FALSE(outcome.record);
}

// ---------------------------------------------------------------------------------------
// {env:NAME}

TEST_F(Templates, OptionsWithAVariableDefinedUndefinedOrEmpty)
{
    std::vector<std::u16string_view> with_variables;
    for (std::u16string_view option : release_settings.runtime_options) {
        if (!variables_in(option).empty()) with_variables.push_back(option);
    }
    if (with_variables.empty()) GTEST_SKIP() << "no runtime option of this build names a variable";

    lay_out(under_root(L"App"));
    struct Case {
        const char* what;
        std::optional<std::wstring> value;  // nothing: undefined
        bool lower_case_name = false;       // the variable set under its name in lower case
    };
    const Case cases[] = {
        {"defined", L"Zażółć \"gęślą\" jaźń\\"},
        // Windows finds a variable whatever the letter case of its name.
        {"defined under a lower-case name", L"małe litery", true},
        {"undefined", std::nullopt},
        {"empty", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::wstring> environment = plain_environment();
        for (std::u16string_view option : with_variables) {
            for (std::wstring name : variables_in(option)) {
                if (c.lower_case_name) {
                    for (wchar_t& unit : name) unit = static_cast<wchar_t>(std::towlower(unit));
                }
                if (c.value) environment.push_back(name + L"=" + *c.value);
            }
        }
        expect_received(environment);

        // Each such option told apart: there with the value in place, or left out.
        const Outcome outcome = run(environment);
        ASSERT_TRUE(outcome.record);
        const Arguments tokens = split_by_the_system(outcome.record->command_line);
        for (std::u16string_view option : with_variables) {
            std::wstring text = replace_all(expected::wide(option), L"{app}", folder());
            for (const std::wstring& name : variables_in(option)) {
                text = replace_all(text, L"{env:" + name + L"}", c.value.value_or(L""));
            }
            text = in_runtime_folder({text}).front();
            const bool present = c.value && !c.value->empty();
            EXPECT_EQ(std::find(tokens.begin(), tokens.end(), text) != tokens.end(), present)
                << printable(text) << " in " << shown(tokens);
        }
    }
}

// ---------------------------------------------------------------------------------------
// User options files

TEST_F(Templates, OptionsFilesPresentAbsentOrFolders)
{
    const auto& files = release_settings.user_options_files;
    if (files.empty()) GTEST_SKIP() << "this build names no user options files";

    lay_out(under_root(L"Program Files\\Żółw"));
    // Every variable a file names points into a folder of its own, with a space in it.
    std::vector<std::wstring> environment = plain_environment();
    int index = 0;
    for (std::u16string_view file : files) {
        for (const std::wstring& name : variables_in(file)) {
            environment.push_back(name + L"=" + under_root(L"Profile " + std::to_wstring(++index)));
        }
    }
    std::vector<std::wstring> paths;
    for (std::u16string_view file : files) {
        const std::optional<std::wstring> path = expected::expand(file, around(environment));
        ASSERT_TRUE(path) << printable(expected::wide(file));
        paths.push_back(*path);
        make_folder(path->substr(0, path->rfind(L'\\')));
    }

    struct Case {
        const char* what;
        std::vector<char> kinds;  // for each file in turn: 'f' a file, 'd' a folder, '-' none
        bool variables = true;    // false: the variables are undefined
    };
    std::vector<Case> cases = {
        {"all present", std::vector<char>(files.size(), 'f')},
        {"none present", std::vector<char>(files.size(), '-')},
        {"folders of those names", std::vector<char>(files.size(), 'd')},
        {"present, variables undefined", std::vector<char>(files.size(), 'f'), false},
    };
    if (files.size() >= 2) {
        std::vector<char> first_missing(files.size(), 'f');
        first_missing[0] = '-';
        std::vector<char> first_folder(files.size(), 'f');
        first_folder[0] = 'd';
        cases.push_back({"the first missing", first_missing});
        cases.push_back({"the first a folder", first_folder});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::size_t i = 0; i < paths.size(); ++i) {
            remove_tree(paths[i]);
            DeleteFileW(paths[i].c_str());
            if (c.kinds[i] == 'f') write_file(paths[i], "-Xmx64m\n");
            if (c.kinds[i] == 'd') make_folder(paths[i]);
        }
        std::vector<std::wstring> given = environment;
        if (!c.variables) given = plain_environment();
        expect_received(given);

        // The @ arguments, told apart: in the order of the release, right before -cp.
        const Outcome outcome = run(given);
        ASSERT_TRUE(outcome.record);
        const Arguments tokens = split_by_the_system(outcome.record->command_line);
        Arguments at_arguments;
        for (const std::wstring& token : tokens) {
            if (token.starts_with(L"@")) at_arguments.push_back(token);
        }
        Arguments expected_at;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            const bool resolved = c.variables || variables_in(files[i]).empty();
            if (c.kinds[i] == 'f' && resolved) expected_at.push_back(L"@" + paths[i]);
        }
        expected_at = in_runtime_folder(expected_at);
        EXPECT_EQ(shown(at_arguments), shown(expected_at));
        if (!expected_at.empty()) {
            const auto cp = std::find(tokens.begin(), tokens.end(), L"-cp");
            ASSERT_NE(cp, tokens.end());
            EXPECT_EQ(*(cp - 1), expected_at.back());
        }
    }
}

// ---------------------------------------------------------------------------------------
// The working folder

// The error that CreateProcessW gives here for `program` started in `folder`, or nothing
// when it starts (suspended, and ended before it runs).
std::optional<DWORD> creation_error_in(const std::wstring& program, const std::wstring& folder)
{
    for (;;) {
        std::wstring line = L"\"" + program + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                            folder.c_str(), &startup, &info)) {
            const DWORD code = GetLastError();
            if (try_again(failed_creation(code))) continue;
            return code;
        }
        TerminateProcess(info.hProcess, 1);
        WaitForSingleObject(info.hProcess, process_bound_ms);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        return std::nullopt;
    }
}

TEST_F(Templates, RuntimeStartsInTheWorkingFolder)
{
    const std::u16string_view folder_template = release_settings.working_folder;
    if (folder_template.empty()) GTEST_SKIP() << "this build names no working folder";
    const std::vector<std::wstring> names = variables_in(folder_template);

    lay_out(under_root(L"Zażółć gęślą jaźń\\App"));
    std::vector<std::wstring> environment = plain_environment();
    for (const std::wstring& name : names) environment.push_back(name + L"=" + under_root(L"Mój profil"));
    const std::optional<std::wstring> folder = expected::expand(folder_template, around(environment));
    ASSERT_TRUE(folder);

    // The folder exists: the runtime starts there, wherever the launcher was started.
    make_folder(*folder);
    expect_received(environment);
    const Outcome there = run(environment);
    ASSERT_TRUE(there.record);
    EXPECT_EQ(printable(there.record->current_dir), printable(in_runtime_folder({*folder}).front()));

    if (names.empty()) return;  // the rest needs a variable to change
    // Unresolved, or relative: the folder the launcher was started in.
    for (const char* value : {"", "relative\\folder", "C:relative"}) {
        SCOPED_TRACE(value);
        std::vector<std::wstring> given = plain_environment();
        if (*value != '\0') {
            for (const std::wstring& name : names) given.push_back(name + L"=" + harness::widen(value));
        }
        const Outcome inherited = run(given);
        ASSERT_EQ(inherited.ended.exit_code, 0u) << how_it_ended(inherited.ended);
        ASSERT_TRUE(inherited.record);
        EXPECT_EQ(printable(inherited.record->current_dir), printable(root_));
    }

    // A folder that does not exist: the creation fails with its own error, reported.
    std::vector<std::wstring> missing = plain_environment();
    for (const std::wstring& name : names) missing.push_back(name + L"=" + under_root(L"nowhere"));
    const std::optional<std::wstring> missing_folder = expected::expand(folder_template, around(missing));
    ASSERT_TRUE(missing_folder);
    const std::optional<DWORD> error = creation_error_in(program(), *missing_folder);
    ASSERT_TRUE(error.has_value()) << "a program started in a folder that does not exist";
    const Outcome failed = run(missing);
    EXPECT_EQ(failed.ended.exit_code, 101u) << how_it_ended(failed.ended);
    EXPECT_FALSE(failed.record);
    EXPECT_EQ(failed.ended.report,
              spawn_failure_header(failed.ended.thread_id, *error) + std::string(backtrace_note));
}

}  // namespace
}  // namespace tovarn::e2e::harness
