// The real launcher in install folders that are hard on a launcher: names that a shell
// treats specially, letters outside the Basic Multilingual Plane, program paths at the
// edges of the application-name rule, a start through a verbatim path, an empty
// javaw.exe. Each gives the exit status and the command line that it should.

#include "app_folder.hpp"
#include "launch_harness.hpp"
#include "release_expectations.hpp"

#include <cstdio>

namespace tovarn::e2e::harness {
namespace {

class HostileFolders : public ScratchTest {};

constexpr std::string_view spawn_failed = "Nie udało się uruchomić procesu Java";

// The command line the runtime should receive when the launcher folder is `folder`: the
// program always quoted, the release's runtime options for that folder, the class path quoted
// only when the folder has a space or a tab, the release's main class.
std::wstring expected_command_line(const std::wstring& folder)
{
    std::wstring class_path = folder + L"\\lib\\*";
    if (class_path.find_first_of(L" \t") != std::wstring::npos) class_path = L"\"" + class_path + L"\"";
    return L"\"" + folder + L"\\jre\\bin\\javaw.exe\" " + expected::runtime_options_text({folder, plain_environment()}) +
           L"-cp " + class_path + L" " + expected::main_class;
}

// Each launch in a job of its own; standard error is read back by the harness.
Ended run_launcher(const AppFolder& app, std::wstring application_name = {})
{
    Launch launch;
    launch.application_name = std::move(application_name);
    launch.in_job = true;
    return run_to_end(app.launcher(), launch);
}

// The line of a report that holds the failure's text: the third, after an empty line and
// the header line.
std::string report_text(const std::string& report)
{
    const std::size_t header = report.find('\n', 1);
    if (report.empty() || report[0] != '\n' || header == std::string::npos) return {};
    const std::size_t end = report.find('\n', header + 1);
    return report.substr(header + 1, end == std::string::npos ? std::string::npos : end - header - 1);
}

void expect_started_from(const AppFolder& app, const std::wstring& folder)
{
    const std::optional<RuntimeRecord> record = app.record();
    ASSERT_TRUE(record) << "the runtime left no record in " << narrow(app.record_path());
    EXPECT_EQ(narrow(record->command_line), narrow(expected::in_runtime_folder(expected_command_line(folder), folder)));
    const std::vector<std::wstring> homes = record->values_of(L"JAVA_HOME");
    ASSERT_EQ(homes.size(), 1u);
    EXPECT_EQ(narrow(homes[0]), narrow(expected::runtime_folder(folder) + L"\\jre"));
}

TEST_F(HostileFolders, FolderNamesAreCarriedUnitForUnit)
{
    struct Case {
        const char* what;
        std::wstring name;
    };
    const Case cases[] = {
        {"shell characters and spaces", L"a &()[]{}^=;!'+,~%` b"},
        {"shell characters without a space", L"&()[]{}^=;!'+,~%`"},
        {"a variable reference", L"%PATH%!PATH!"},
        {"outside the Basic Multilingual Plane", L"\U0001F600\U0001D11E\U00020000"},
        {"Polish letters with a supplementary character and a space", L"Zażółć \U0001F680 jaźń"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AppFolder app(under_root(c.name));
        const Ended ended = run_launcher(app);
        EXPECT_EQ(ended.exit_code, 0u) << how_it_ended(ended);
        EXPECT_EQ(ended.report, "");
        expect_started_from(app, app.dir());
    }
}

// A folder under the scratch folder whose program path has exactly `units` units.
std::wstring folder_for_program_length(const std::wstring& root, std::size_t units)
{
    const std::size_t program_tail = std::wstring_view(L"\\jre\\bin\\javaw.exe").size();
    std::wstring folder = root;
    while (folder.size() + program_tail < units) {
        std::size_t left = units - program_tail - folder.size();  // at least 1
        std::size_t component = std::min<std::size_t>(left - 1, 100);
        if (left - 1 - component == 1) --component;  // never leave room for a lone "\"
        if (component == 0) component = 1;
        folder += L"\\" + std::wstring(component, L'p');
    }
    return folder;
}

TEST_F(HostileFolders, ProgramPathsAtTheEdgesOfTheApplicationNameRule)
{
    // Up to 246 units the application name is the program path; from 247 to 259 it is the
    // verbatim form. Wine starts a verbatim name only while it is short enough: what Wine
    // does with the very name decides whether the runtime can run at all.
    for (std::size_t units : {246u, 247u, 259u}) {
        SCOPED_TRACE(units);
        const std::wstring folder = folder_for_program_length(under_root(std::to_wstring(units)), units);
        const AppFolder app(folder, {.launcher_name = L"t.exe"});
        ASSERT_EQ(app.program().size(), units);
        const std::wstring application_name = units >= 247 ? L"\\\\?\\" + app.program() : app.program();
        const std::optional<DWORD> unstartable = creation_error(application_name, app.program());

        const Ended ended = run_launcher(app);
        const std::string report = ended.report.value_or("");
        if (!unstartable) {
            std::printf("program path of %zu units: started, exit status %lu\n", units,
                        static_cast<unsigned long>(ended.exit_code.value_or(~0ul)));
            EXPECT_EQ(ended.exit_code, 0u) << how_it_ended(ended);
            expect_started_from(app, folder);
        } else {
            std::printf("program path of %zu units: this system cannot start it (error %lu), exit status %lu\n",
                        units, static_cast<unsigned long>(*unstartable),
                        static_cast<unsigned long>(ended.exit_code.value_or(~0ul)));
            expect_refused_start(ended, *unstartable);
            EXPECT_FALSE(exists(app.record_path()));
        }
    }
}

TEST_F(HostileFolders, LauncherStartedThroughAVerbatimPath)
{
    const AppFolder app(under_root(L"Verbatim Start"));
    const Ended ended = run_launcher(app, L"\\\\?\\" + app.launcher());
    EXPECT_EQ(ended.exit_code, 0u) << how_it_ended(ended);
    EXPECT_EQ(ended.report, "");
    // The folder is used in the form the system reports for the executable: the verbatim
    // one on Windows, the plain one under Wine.
    const std::optional<RuntimeRecord> record = app.record();
    ASSERT_TRUE(record);
    const std::wstring verbatim = L"\\\\?\\" + app.dir();
    const std::wstring& folder =
        record->command_line.starts_with(L"\"" + verbatim) ? verbatim : app.dir();
    std::printf("started through \\\\?\\: the runtime saw the %s form\n", folder == verbatim ? "verbatim" : "plain");
    expect_started_from(app, folder);
}

TEST_F(HostileFolders, EmptyJavawIsReportedAndEndsWithStatus101)
{
    const AppFolder app(under_root(L"empty"), {.program = RuntimeProgram::EmptyFile});
    const std::optional<DWORD> error = creation_error(app.program(), app.program());
    ASSERT_TRUE(error.has_value()) << "an empty file started as a program";
    const Ended ended = run_launcher(app);
    const std::string report = ended.report.value_or("");
    EXPECT_EQ(ended.exit_code, 101u);
    EXPECT_TRUE(report_text(report).starts_with(std::string(spawn_failed) + ": Os { code: " +
                                                std::to_string(*error) + ", "))
        << report;
}

}  // namespace
}  // namespace tovarn::e2e::harness
