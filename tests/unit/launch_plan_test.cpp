#include "launch_plan.hpp"

#include <gtest/gtest.h>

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
