#include "launch_plan.hpp"
#include "launch_settings.hpp"

#include <gtest/gtest.h>

#include <array>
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
        PlanOutcome outcome = plan_launch(path(c.executable), exists);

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
    PlanOutcome outcome = plan_launch(path(u"C:\\A\xD800" u"b\\x.exe"), exists);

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

TEST(PlanLaunch, PlacesRuntimeOptionsMainClassAndForwardedArguments)
{
    using Arguments = std::vector<std::u16string>;
    const std::u16string lone_low(1, u'\xDC00');
    const std::u16string_view options[] = {u"-Xmx512m", u"-Dapp.title=Mój \"Edytor\""};
    const std::u16string forwarded[] = {u"", u"C:\\Users\\Łukasz\\list 1.txt", u"-cp",
                                        u"a\\\"b", lone_low};
    const std::u16string class_path = u"D:\\Apps\\Demo Folder\\lib\\*";

    Arguments release_default(release::runtime_options.begin(), release::runtime_options.end());
    release_default.insert(release_default.end(),
                           {u"-cp", class_path, std::u16string(release::main_class)});

    struct Case {
        const char* what;
        LaunchSettings settings;
        Arguments arguments;
    };
    const Case cases[] = {
        {"the release's, by default", {}, release_default},
        {"another main class, no options",
         {.main_class = u"org.example.Main", .runtime_options = {}},
         {u"-cp", class_path, u"org.example.Main"}},
        {"options before the class path, in order",
         {.main_class = u"a.B", .runtime_options = options},
         {u"-Xmx512m", u"-Dapp.title=Mój \"Edytor\"", u"-cp", class_path, u"a.B"}},
        {"forwarded after the main class, unit for unit, whatever they look like",
         {.main_class = u"a.B", .runtime_options = {}, .forwarded_arguments = forwarded},
         {u"-cp", class_path, u"a.B", u"", u"C:\\Users\\Łukasz\\list 1.txt", u"-cp",
          u"a\\\"b", lone_low}},
        {"all three",
         {.main_class = u"a.B", .runtime_options = options,
          .forwarded_arguments = std::span(forwarded).first(2)},
         {u"-Xmx512m", u"-Dapp.title=Mój \"Edytor\"", u"-cp", class_path, u"a.B", u"",
          u"C:\\Users\\Łukasz\\list 1.txt"}},
    };
    const NativePath program = path(u"D:\\Apps\\Demo Folder\\jre\\bin\\javaw.exe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingTest exists{true, {}};
        PlanOutcome outcome =
            plan_launch(path(u"D:\\Apps\\Demo Folder\\start.exe"), exists, c.settings);

        ASSERT_EQ(exists.asked, std::vector<NativePath>{program});
        const auto* ready = std::get_if<Ready>(&outcome);
        ASSERT_NE(ready, nullptr);
        EXPECT_EQ(ready->plan.arguments, c.arguments);
        // The rest of the plan does not depend on the settings.
        EXPECT_EQ(ready->plan.program, program);
        ASSERT_EQ(ready->plan.environment_overrides.size(), 1u);
        EXPECT_EQ(ready->plan.environment_overrides[0].value, u"D:\\Apps\\Demo Folder\\jre");
    }

    // Nothing to start: the arguments to pass on change nothing about that.
    RecordingTest absent{false, {}};
    EXPECT_TRUE(std::holds_alternative<RuntimeAbsent>(
        plan_launch(path(u"C:\\Tool\\x.exe"), absent, {.forwarded_arguments = forwarded})));
    EXPECT_EQ(absent.asked, std::vector<NativePath>{path(u"C:\\Tool\\jre\\bin\\javaw.exe")});
}

TEST(PlanLaunch, AbsentRuntimeAfterOneTestOfTheProgram)
{
    RecordingTest exists{false, {}};
    PlanOutcome outcome = plan_launch(path(u"C:\\Apps\\Tool\\x.exe"), exists);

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
        PlanOutcome outcome = plan_launch(path(executable), exists);
        EXPECT_TRUE(std::holds_alternative<NoParentFolder>(outcome));
        EXPECT_TRUE(exists.asked.empty());
    }
}

}  // namespace
}  // namespace tovarn
