#include "launch_plan.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tovarn {
namespace {

// An existence test with a fixed answer that records every path it is asked about.
struct RecordingTest {
    bool answer;
    std::vector<NativePath> asked;

    bool operator()(const NativePath& path)
    {
        asked.push_back(path);
        return answer;
    }
};

NativePath path(std::u16string_view units) { return NativePath{std::u16string(units)}; }

TEST(PlanLaunch, ComposesEveryPathFromTheLauncherFolder)
{
    struct Case {
        const char* what;
        std::u16string_view executable;
        std::u16string_view runtime_home;
        std::u16string_view class_path;
    };
    const Case cases[] = {
        {"folder with a space", u"D:\\Apps\\Demo Folder\\start.exe", u"D:\\Apps\\Demo Folder\\jre",
         u"D:\\Apps\\Demo Folder\\lib\\*"},
        {"drive root", u"E:\\start.exe", u"E:\\jre", u"E:\\lib\\*"},
        {"nested folder", u"C:\\Apps\\Tool\\x.exe", u"C:\\Apps\\Tool\\jre", u"C:\\Apps\\Tool\\lib\\*"},
        {"Polish letters", u"C:\\Zażółć gęślą jaźń\\Łódź.exe", u"C:\\Zażółć gęślą jaźń\\jre",
         u"C:\\Zażółć gęślą jaźń\\lib\\*"},
        {"share", u"\\\\srv\\share\\Tool\\x.exe", u"\\\\srv\\share\\Tool\\jre",
         u"\\\\srv\\share\\Tool\\lib\\*"},
        {"share root", u"\\\\srv\\share\\x.exe", u"\\\\srv\\share\\jre", u"\\\\srv\\share\\lib\\*"},
        {"verbatim drive", u"\\\\?\\C:\\Tool\\x.exe", u"\\\\?\\C:\\Tool\\jre",
         u"\\\\?\\C:\\Tool\\lib\\*"},
        {"verbatim share", u"\\\\?\\UNC\\srv\\share\\Tool\\x.exe",
         u"\\\\?\\UNC\\srv\\share\\Tool\\jre", u"\\\\?\\UNC\\srv\\share\\Tool\\lib\\*"},
        {"letter case kept", u"c:\\PROGRAM files\\x.EXE", u"c:\\PROGRAM files\\jre",
         u"c:\\PROGRAM files\\lib\\*"},
        {"drive-relative", u"C:x.exe", u"C:jre", u"C:lib\\*"},
        {"relative", u"x.exe", u"jre", u"lib\\*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingTest exists{true, {}};
        PlanOutcome outcome = plan_launch(path(c.executable), {exists}, {});

        const NativePath program{std::u16string(c.runtime_home) + u"\\bin\\javaw.exe"};
        ASSERT_EQ(exists.asked, std::vector<NativePath>{program});
        const auto* ready = std::get_if<Ready>(&outcome);
        ASSERT_NE(ready, nullptr);
        const LaunchPlan& plan = ready->plan;
        EXPECT_EQ(plan.program, program);
        EXPECT_EQ(plan.runtime_home.units, c.runtime_home);
        EXPECT_EQ(plan.arguments,
                  (std::vector<std::u16string>{u"-cp", std::u16string(c.class_path),
                                               u"qv.molvex.qv.zavodesktop.Launcher"}));
        ASSERT_EQ(plan.environment_overrides.size(), 1u);
        EXPECT_EQ(plan.environment_overrides[0].name, u"JAVA_HOME");
        EXPECT_EQ(plan.environment_overrides[0].value, c.runtime_home);
        EXPECT_EQ(plan.stdin_stream, StreamChoice::Inherit);
        EXPECT_EQ(plan.stdout_stream, StreamChoice::Null);
        EXPECT_EQ(plan.stderr_stream, StreamChoice::Null);
    }
}

// Such a folder cannot be created to test against, but its name can reach the launcher.
TEST(PlanLaunch, KeepsUnpairedSurrogatesOutsideTheClassPath)
{
    RecordingTest exists{true, {}};
    PlanOutcome outcome = plan_launch(path(u"C:\\A\xD800" u"b\\x.exe"), {exists}, {});

    const std::u16string home = u"C:\\A\xD800" u"b\\jre";
    const NativePath program{home + u"\\bin\\javaw.exe"};
    ASSERT_EQ(exists.asked, std::vector<NativePath>{program});
    const auto* ready = std::get_if<Ready>(&outcome);
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(ready->plan.program, program);
    EXPECT_EQ(ready->plan.runtime_home.units, home);
    ASSERT_EQ(ready->plan.environment_overrides.size(), 1u);
    EXPECT_EQ(ready->plan.environment_overrides[0].value, home);
    ASSERT_EQ(ready->plan.arguments.size(), 3u);
    EXPECT_EQ(ready->plan.arguments[1], u"C:\\A\xFFFD" u"b\\lib\\*");
}

const std::u16string lone_low(1, u'\xDC00');

// What a release passes on, as a source of its own: the hard ones, and the first two of them.
std::vector<std::u16string> hard_forwarded()
{
    return {u"", u"C:\\Users\\Łukasz\\list 1.txt", u"-cp", u"a\\\"b", lone_low};
}
std::vector<std::u16string> first_two_forwarded()
{
    std::vector<std::u16string> all = hard_forwarded();
    all.resize(2);
    return all;
}

TEST(PlanLaunch, PlacesRuntimeOptionsMainClassAndForwardedArguments)
{
    using Arguments = std::vector<std::u16string>;
    const std::u16string_view options[] = {u"-Xmx512m", u"-Dapp.title=Mój \"Edytor\""};
    const std::u16string class_path = u"D:\\Apps\\Demo Folder\\lib\\*";

    struct Case {
        const char* what;
        LaunchSettings settings;
        Arguments arguments;
    };
    const Case cases[] = {
        {"the launcher's own, by default", {},
         {u"-cp", class_path, u"qv.molvex.qv.zavodesktop.Launcher"}},
        {"another main class, no options",
         {.main_class = u"org.example.Main", .runtime_options = {}},
         {u"-cp", class_path, u"org.example.Main"}},
        {"options before the class path, in order",
         {.main_class = u"a.B", .runtime_options = options},
         {u"-Xmx512m", u"-Dapp.title=Mój \"Edytor\"", u"-cp", class_path, u"a.B"}},
        {"forwarded after the main class, unit for unit, whatever they look like",
         {.main_class = u"a.B", .runtime_options = {}, .forwarded_arguments = hard_forwarded},
         {u"-cp", class_path, u"a.B", u"", u"C:\\Users\\Łukasz\\list 1.txt", u"-cp",
          u"a\\\"b", lone_low}},
        {"all three",
         {.main_class = u"a.B", .runtime_options = options,
          .forwarded_arguments = first_two_forwarded},
         {u"-Xmx512m", u"-Dapp.title=Mój \"Edytor\"", u"-cp", class_path, u"a.B", u"",
          u"C:\\Users\\Łukasz\\list 1.txt"}},
    };
    const NativePath program = path(u"D:\\Apps\\Demo Folder\\jre\\bin\\javaw.exe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingTest exists{true, {}};
        PlanOutcome outcome =
            plan_launch(path(u"D:\\Apps\\Demo Folder\\start.exe"), {exists}, c.settings);

        ASSERT_EQ(exists.asked, std::vector<NativePath>{program});
        const auto* ready = std::get_if<Ready>(&outcome);
        ASSERT_NE(ready, nullptr);
        EXPECT_EQ(ready->plan.arguments, c.arguments);
        // The rest of the plan does not depend on the settings.
        EXPECT_EQ(ready->plan.program, program);
        ASSERT_EQ(ready->plan.environment_overrides.size(), 1u);
        EXPECT_EQ(ready->plan.environment_overrides[0].value, u"D:\\Apps\\Demo Folder\\jre");
        EXPECT_EQ(ready->plan.working_folder, std::nullopt);
    }
}

// The arguments to pass on are read only when there is something to start.
std::vector<std::u16string> must_not_be_read()
{
    ADD_FAILURE() << "the arguments were read for a runtime that is absent";
    return {};
}

TEST(PlanLaunch, AbsentRuntimeAsksNothingOfTheSettings)
{
    const std::u16string_view options[] = {u"-Dx={env:A}"};
    const std::u16string_view files[] = {u"{app}\\app.options", u"{env:B}\\user.options"};
    RecordingTest absent{false, {}};
    int other_queries = 0;
    auto is_file = [&](const NativePath&) { return ++other_queries, true; };
    auto variable = [&](std::u16string_view) -> std::optional<std::u16string> {
        return ++other_queries, u"C:\\x";
    };
    const LaunchSettings settings{.runtime_options = options,
                                  .forwarded_arguments = must_not_be_read,
                                  .user_options_files = files,
                                  .working_folder = u"{env:C}"};
    EXPECT_TRUE(std::holds_alternative<RuntimeAbsent>(
        plan_launch(path(u"C:\\Tool\\x.exe"), {absent, is_file, variable}, settings)));
    EXPECT_EQ(absent.asked, std::vector<NativePath>{path(u"C:\\Tool\\jre\\bin\\javaw.exe")});
    EXPECT_EQ(other_queries, 0);
}

// The console launcher's settings: java.exe, tested and started in the same place, with the
// launcher's own output streams, on the launcher's console.
TEST(PlanLaunch, TheSettingsChooseTheProgramAndItsOutputStreams)
{
    const ConsoleControl control{[] {}, [] { return false; }, [] { return std::uint32_t{0}; }};
    const LaunchSettings console{.program_file_name = console_program_file_name,
                                 .runtime_stdout = StreamChoice::Inherit,
                                 .runtime_stderr = StreamChoice::Inherit,
                                 .console_control = &control};
    const LaunchSettings mixed{.runtime_stderr = StreamChoice::Inherit};
    struct Case {
        const char* what;
        const LaunchSettings& settings;
        std::u16string_view program;
        StreamChoice output, error;
        const ConsoleControl* console_control;
    };
    const Case cases[] = {
        {"console", console, u"C:\\Tool\\jre\\bin\\java.exe", StreamChoice::Inherit, StreamChoice::Inherit, &control},
        {"each stream of its own", mixed, u"C:\\Tool\\jre\\bin\\javaw.exe", StreamChoice::Null,
         StreamChoice::Inherit, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingTest exists{true, {}};
        PlanOutcome outcome = plan_launch(path(u"C:\\Tool\\x.exe"), {exists}, c.settings);
        ASSERT_EQ(exists.asked, std::vector<NativePath>{path(c.program)});
        const auto* ready = std::get_if<Ready>(&outcome);
        ASSERT_NE(ready, nullptr);
        EXPECT_EQ(ready->plan.program, path(c.program));
        EXPECT_EQ(ready->plan.runtime_home, path(u"C:\\Tool\\jre"));
        EXPECT_EQ(ready->plan.stdin_stream, StreamChoice::Inherit);
        EXPECT_EQ(ready->plan.stdout_stream, c.output);
        EXPECT_EQ(ready->plan.stderr_stream, c.error);
        EXPECT_EQ(ready->plan.console_control, c.console_control);
    }
    // Absent: only java.exe is looked for.
    RecordingTest absent{false, {}};
    EXPECT_TRUE(std::holds_alternative<RuntimeAbsent>(plan_launch(path(u"C:\\Tool\\x.exe"), {absent}, console)));
    EXPECT_EQ(absent.asked, std::vector<NativePath>{path(u"C:\\Tool\\jre\\bin\\java.exe")});
}

TEST(PlanLaunch, AbsentRuntimeAfterOneTestOfTheProgram)
{
    RecordingTest exists{false, {}};
    PlanOutcome outcome = plan_launch(path(u"C:\\Apps\\Tool\\x.exe"), {exists}, {});

    EXPECT_TRUE(std::holds_alternative<RuntimeAbsent>(outcome));
    EXPECT_EQ(exists.asked, std::vector<NativePath>{path(u"C:\\Apps\\Tool\\jre\\bin\\javaw.exe")});
}

TEST(PlanLaunch, NoParentFolderWithoutAnyTest)
{
    const std::u16string_view executables[] = {
        u"", u"C:", u"C:\\", u"\\", u"\\\\srv\\share", u"\\\\srv\\share\\", u"\\\\?\\C:\\",
        u"\\\\?\\UNC\\srv\\share\\",
    };
    for (std::u16string_view executable : executables) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(executable)));
        RecordingTest exists{true, {}};
        PlanOutcome outcome = plan_launch(path(executable), {exists}, {});
        EXPECT_TRUE(std::holds_alternative<NoParentFolder>(outcome));
        EXPECT_TRUE(exists.asked.empty());
    }
}

// ---------------------------------------------------------------------------------------
// Templates in the settings

// A launcher's variables, by exact name.
struct FixedVariables {
    std::map<std::u16string, std::u16string> values;
    std::optional<std::u16string> operator()(std::u16string_view name) const
    {
        const auto found = values.find(std::u16string(name));
        if (found == values.end()) return std::nullopt;
        return found->second;
    }
};

// A file test that answers from a list of files, recording what it is asked.
struct Files {
    std::vector<std::u16string> present;
    std::vector<std::u16string> asked;
    bool operator()(const NativePath& path)
    {
        asked.push_back(path.units);
        return std::find(present.begin(), present.end(), path.units) != present.end();
    }
};

TEST(PlanLaunch, TemplatesNameTheLauncherFolderInEveryForm)
{
    const std::u16string lone(1, u'\xD800');
    const std::u16string long_folder = u"C:\\" + std::u16string(150, u'a') + u"\\" +
                                       std::u16string(150, u'b');
    struct Case {
        const char* what;
        std::u16string executable;
        std::u16string folder;      // the folder in the options, as text
        std::u16string file_folder; // the folder before a file name, in the paths
        std::u16string working_folder;
    };
    const Case cases[] = {
        {"spaces", u"D:\\Apps\\Demo Folder\\start.exe", u"D:\\Apps\\Demo Folder",
         u"D:\\Apps\\Demo Folder\\", u"D:\\Apps\\Demo Folder"},
        {"Polish letters", u"C:\\Zażółć gęślą jaźń\\Łódź.exe", u"C:\\Zażółć gęślą jaźń",
         u"C:\\Zażółć gęślą jaźń\\", u"C:\\Zażółć gęślą jaźń"},
        {"a drive root", u"E:\\start.exe", u"E:\\", u"E:\\", u"E:\\"},
        {"a share root", u"\\\\srv\\share\\x.exe", u"\\\\srv\\share\\", u"\\\\srv\\share\\",
         u"\\\\srv\\share\\"},
        {"a folder on a share", u"\\\\srv\\share\\Tool\\x.exe", u"\\\\srv\\share\\Tool",
         u"\\\\srv\\share\\Tool\\", u"\\\\srv\\share\\Tool"},
        {"a verbatim folder", u"\\\\?\\C:\\Tool\\x.exe", u"\\\\?\\C:\\Tool", u"\\\\?\\C:\\Tool\\",
         u"\\\\?\\C:\\Tool"},
        {"a verbatim share", u"\\\\?\\UNC\\srv\\share\\Tool\\x.exe",
         u"\\\\?\\UNC\\srv\\share\\Tool", u"\\\\?\\UNC\\srv\\share\\Tool\\",
         u"\\\\?\\UNC\\srv\\share\\Tool"},
        {"longer than MAX_PATH", long_folder + u"\\x.exe", long_folder, long_folder + u"\\",
         long_folder},
        // Text in an option, as in the class path; units in the paths the launcher tests
        // and hands to Windows, as in the program's path.
        {"an unpaired surrogate", u"C:\\A" + lone + u"b\\x.exe", u"C:\\A\xFFFD" u"b",
         u"C:\\A" + lone + u"b\\", u"C:\\A" + lone + u"b"},
    };
    const std::u16string_view options[] = {u"-splash:{app}\\splash.png", u"-Dapp.home={app}"};
    const std::u16string_view files[] = {u"{app}\\app.options"};
    const LaunchSettings settings{.runtime_options = options,
                                  .user_options_files = files,
                                  .working_folder = u"{app}"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingTest exists{true, {}};
        Files is_file{{c.file_folder + u"app.options"}, {}};
        PlanOutcome outcome = plan_launch(path(c.executable), {exists, is_file}, settings);
        const auto* ready = std::get_if<Ready>(&outcome);
        ASSERT_NE(ready, nullptr);
        const std::vector<std::u16string>& arguments = ready->plan.arguments;
        ASSERT_EQ(arguments.size(), 6u);
        EXPECT_EQ(arguments[0], u"-splash:" + to_lossy_text(NativePath{c.file_folder}) +
                                    u"splash.png");
        EXPECT_EQ(arguments[1], u"-Dapp.home=" + c.folder);
        EXPECT_EQ(arguments[2], u"@" + c.file_folder + u"app.options");
        EXPECT_EQ(arguments[3], u"-cp");
        // The options name the folder exactly as the class path does.
        EXPECT_EQ(arguments[4], to_lossy_text(NativePath{c.file_folder}) + u"lib\\*");
        EXPECT_EQ(is_file.asked, std::vector<std::u16string>{c.file_folder + u"app.options"});
        EXPECT_EQ(ready->plan.working_folder, NativePath{c.working_folder});
    }
}

TEST(PlanLaunch, PassesResolvedOptionsAndExistingOptionsFilesInOrder)
{
    using Units = std::vector<std::u16string>;
    const FixedVariables variables{{
        {u"LOCALAPPDATA", u"C:\\Users\\Łukasz\\AppData\\Local"},
        {u"HEAP", u"768m"},
        {u"EMPTY", u""},
        {u"RELATIVE", u"Zolw\\conf"},
        {u"DRIVE_RELATIVE", u"C:conf"},
        {u"ROOTED", u"\\conf"},
        {u"SHARE", u"\\\\srv\\share"},
    }};
    const std::u16string app = u"C:\\Apps\\Zolw\\";
    const std::u16string user = u"C:\\Users\\Łukasz\\AppData\\Local\\Zolw\\user.options";
    struct Case {
        const char* what;
        std::vector<std::u16string_view> options;
        std::vector<std::u16string_view> files;
        Units present;    // the files that exist
        Units arguments;  // expected, before -cp
        Units asked;      // expected questions of the file test, in order
    };
    const Case cases[] = {
        {"options without a token, exactly as given",
         {u"-Xmx512m", u"-Dapp.title=Mój \"Edytor\"", u"-Dx=a\\b"}, {}, {},
         {u"-Xmx512m", u"-Dapp.title=Mój \"Edytor\"", u"-Dx=a\\b"}, {}},
        {"an option with an unresolved template is left out",
         {u"-Xmx{env:HEAP}", u"-Dx={env:NOPE}", u"-Dy={env:EMPTY}", u"-Dz={{literal}}"}, {}, {},
         {u"-Xmx768m", u"-Dz={literal}"}, {}},
        {"the administrator's file, then the user's",
         {u"-Xmx512m"}, {u"{app}\\app.options", u"{env:LOCALAPPDATA}\\Zolw\\user.options"},
         {app + u"app.options", user},
         {u"-Xmx512m", u"@" + app + u"app.options", u"@" + user},
         {app + u"app.options", user}},
        {"the order of the settings, not of the answers",
         {}, {u"{env:LOCALAPPDATA}\\Zolw\\user.options", u"{app}\\app.options"},
         {app + u"app.options", user}, {u"@" + user, u"@" + app + u"app.options"},
         {user, app + u"app.options"}},
        {"a missing file is skipped", {},
         {u"{app}\\app.options", u"{env:LOCALAPPDATA}\\Zolw\\user.options"}, {user},
         {u"@" + user}, {app + u"app.options", user}},
        {"an unresolved file is skipped without a question", {},
         {u"{env:NOPE}\\x.options", u"{env:EMPTY}\\x.options", u"{app}\\app.options"},
         {app + u"app.options"}, {u"@" + app + u"app.options"}, {app + u"app.options"}},
        {"a relative file is skipped without a question", {},
         {u"{env:RELATIVE}\\x.options", u"{env:DRIVE_RELATIVE}\\x.options",
          u"{env:ROOTED}\\x.options"},
         {u"Zolw\\conf\\x.options", u"C:conf\\x.options", u"\\conf\\x.options"}, {}, {}},
        {"a file on a share", {}, {u"{env:SHARE}\\site.options"},
         {u"\\\\srv\\share\\site.options"}, {u"@\\\\srv\\share\\site.options"},
         {u"\\\\srv\\share\\site.options"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingTest exists{true, {}};
        Files is_file{c.present, {}};
        const LaunchSettings settings{.main_class = u"org.example.zolw.Main",
                                      .runtime_options = c.options,
                                      .user_options_files = c.files};
        PlanOutcome outcome =
            plan_launch(path(app + u"Zolw.exe"), {exists, is_file, variables}, settings);
        const auto* ready = std::get_if<Ready>(&outcome);
        ASSERT_NE(ready, nullptr);
        Units expected = c.arguments;
        expected.insert(expected.end(), {u"-cp", app + u"lib\\*", u"org.example.zolw.Main"});
        EXPECT_EQ(ready->plan.arguments, expected);
        EXPECT_EQ(is_file.asked, c.asked);
    }
}

TEST(PlanLaunch, WorkingFolderIsAnAbsolutePathOrInherited)
{
    const FixedVariables variables{{
        {u"WORK", u"D:\\Work"},
        {u"EMPTY", u""},
        {u"RELATIVE", u"work"},
        {u"DRIVE_RELATIVE", u"D:work"},
        {u"ROOTED", u"\\work"},
        {u"SHARE", u"\\\\srv\\share\\work"},
        {u"VERBATIM", u"\\\\?\\D:\\Work"},
    }};
    struct Case {
        const char* what;
        std::u16string_view working_folder;
        std::optional<NativePath> expected;  // none: inherited
    };
    const Case cases[] = {
        {"none set", u"", std::nullopt},
        {"the launcher's folder", u"{app}", path(u"E:\\")},
        {"a folder in it", u"{app}\\data", path(u"E:\\data")},
        {"a fixed folder", u"C:\\ProgramData\\Zolw", path(u"C:\\ProgramData\\Zolw")},
        {"a variable", u"{env:WORK}\\Zolw", path(u"D:\\Work\\Zolw")},
        {"a share", u"{env:SHARE}", path(u"\\\\srv\\share\\work")},
        {"a verbatim path", u"{env:VERBATIM}", path(u"\\\\?\\D:\\Work")},
        {"an undefined variable", u"{env:NOPE}\\Zolw", std::nullopt},
        {"an empty variable", u"{env:EMPTY}", std::nullopt},
        {"a relative path", u"{env:RELATIVE}", std::nullopt},
        {"a drive-relative path", u"{env:DRIVE_RELATIVE}", std::nullopt},
        {"a path from the drive's root", u"{env:ROOTED}", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingTest exists{true, {}};
        PlanOutcome outcome = plan_launch(path(u"E:\\start.exe"), {exists, no_file, variables},
                                          {.working_folder = c.working_folder});
        const auto* ready = std::get_if<Ready>(&outcome);
        ASSERT_NE(ready, nullptr);
        EXPECT_EQ(ready->plan.working_folder, c.expected);
        // The arguments do not depend on it.
        EXPECT_EQ(ready->plan.arguments, (std::vector<std::u16string>{
                                             u"-cp", u"E:\\lib\\*",
                                             std::u16string(default_main_class)}));
    }
}

}  // namespace
}  // namespace tovarn
