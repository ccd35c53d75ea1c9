// A forwarded command line longer than CreateProcessW takes (32,767 units with the
// terminator, as Windows documents it). Wine's CreateProcessW does not refuse such a line:
// it starts the child with the line cut to 32,766 units (measured with a probe). So the
// launcher's part is checked here, at the seam: CreateProcessW is handed the whole line,
// uncut, and its refusal is what spawn_child fails with, which the run sequence reports at
// its spawn failure point (see fault_injection_test.cpp). A release whose line can hold more
// than its folder has the launcher refuse a longer line itself, as Windows does: its edge is
// checked here too.
#include "platform/child_process.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/win32.hpp"
#include "launch_plan.hpp"
#include "platform/command_line.hpp"
#include "seam.hpp"

#include <shellapi.h>

namespace tovarn {
namespace {

using testing::ScopedCall;

constexpr std::size_t create_process_limit = 32767;  // units, the terminator included

// What Windows might answer; the launcher reports whatever code the call gives.
constexpr DWORD refusal = ERROR_FILENAME_EXCED_RANGE;

std::u16string* received = nullptr;

BOOL WINAPI refusing_create_process(LPCWSTR, LPWSTR command_line, LPSECURITY_ATTRIBUTES,
                                    LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID, LPCWSTR,
                                    LPSTARTUPINFOW, LPPROCESS_INFORMATION)
{
    *received = reinterpret_cast<const char16_t*>(command_line);
    SetLastError(refusal);
    return FALSE;
}

std::vector<std::u16string> split_by_the_system(const std::u16string& line)
{
    int count = 0;
    LPWSTR* split = ::CommandLineToArgvW(as_wide(line), &count);
    if (split == nullptr) return {};
    std::vector<std::u16string> tokens;
    for (int i = 0; i < count; ++i) {
        tokens.emplace_back(reinterpret_cast<const char16_t*>(split[i]));
    }
    ::LocalFree(split);
    return tokens;
}

// Arguments that quoting lengthens (quotes, backslash runs before them), so that the line
// the launcher builds is longer than the line it was given.
std::vector<std::u16string> lengthened_arguments()
{
    std::vector<std::u16string> forwarded;
    for (int i = 0; i < 40; ++i) {
        forwarded.push_back(u"C:\\Users\\Łukasz\\Dokumenty " + std::u16string(300, u'x') +
                            u"\\\\\"" + std::u16string(1, u'\xD800') + std::u16string(400, u'"') +
                            u"\\\\");
    }
    return forwarded;
}

TEST(LongCommandLine, ReachesCreateProcessWholeAndItsRefusalIsTheFailure)
{
    const std::vector<std::u16string> forwarded = lengthened_arguments();
    auto exists = [](const NativePath&) { return true; };
    PlanOutcome outcome = plan_launch(NativePath{u"C:\\Program Files\\App\\start.exe"}, {exists},
                                      {.forwarded_arguments = lengthened_arguments});
    auto* ready = std::get_if<Ready>(&outcome);
    ASSERT_NE(ready, nullptr);

    std::u16string line;
    received = &line;
    const ScopedCall create{system_calls.CreateProcessW, refusing_create_process};
    const Result<ChildProcess> child = spawn_child(ready->plan);
    received = nullptr;

    ASSERT_FALSE(child.has_value());
    const auto* error = std::get_if<SystemError>(&child.error().form);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code, static_cast<std::int32_t>(refusal));

    const Result<std::u16string> built =
        build_command_line(ready->plan.program.units, ready->plan.arguments);
    ASSERT_TRUE(built.has_value());
    EXPECT_GT(line.size() + 1, create_process_limit);
    EXPECT_EQ(line.size(), built->size());
    EXPECT_TRUE(line == *built) << "the line that reached CreateProcessW is not the one built";

    std::vector<std::u16string> expected{ready->plan.program.units};
    expected.insert(expected.end(), ready->plan.arguments.begin(), ready->plan.arguments.end());
    const std::vector<std::u16string> tokens = split_by_the_system(line);
    EXPECT_TRUE(tokens == expected) << "the line does not split back to every argument";
    ASSERT_GE(tokens.size(), forwarded.size());
    EXPECT_TRUE(std::equal(forwarded.begin(), forwarded.end(), tokens.end() - forwarded.size()));
}

// One plain argument, so that each unit more of it is one unit more of the line.
std::size_t plain_units = 0;
std::vector<std::u16string> one_plain_argument() { return {std::u16string(plain_units, u'x')}; }

int calls = 0;
constexpr DWORD test_refusal = 1816;  // ERROR_NOT_ENOUGH_QUOTA: told apart from the launcher's own
BOOL WINAPI counting_refusal(LPCWSTR, LPWSTR command_line, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD,
                             LPVOID, LPCWSTR, LPSTARTUPINFOW, LPPROCESS_INFORMATION)
{
    ++calls;
    *received = reinterpret_cast<const char16_t*>(command_line);
    SetLastError(test_refusal);
    return FALSE;
}

// The launcher's own limit, at its edge: a line of 32,766 units (32,767 with its terminator)
// reaches CreateProcessW whole; one unit more is refused before the call, with the error that
// Windows gives for it. Without the limit, the call decides.
TEST(LongCommandLine, TheLimitAtItsEdge)
{
    auto exists = [](const NativePath&) { return true; };
    auto line_for = [&](std::size_t units) {
        plain_units = units;
        PlanOutcome outcome = plan_launch(NativePath{u"C:\\Program Files\\App\\start.exe"}, {exists},
                                          {.forwarded_arguments = one_plain_argument});
        return std::get<Ready>(std::move(outcome)).plan;
    };
    // The line without the argument's units (an empty one would be written as "").
    const LaunchPlan one = line_for(1);
    const Result<std::u16string> one_line = build_command_line(one.program.units, one.arguments);
    ASSERT_TRUE(one_line.has_value());
    const std::size_t rest = one_line->size() - 1;
    const std::size_t at_limit = create_process_limit - 1 - rest;

    struct Case {
        const char* what;
        std::size_t argument_units;
        bool limit;
        bool reaches_create_process;
    };
    const Case cases[] = {
        {"at the limit", at_limit, true, true},
        {"one unit over", at_limit + 1, true, false},
        {"one unit over, without the limit", at_limit + 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LaunchPlan plan = line_for(c.argument_units);
        std::u16string line;
        received = &line;
        calls = 0;
        const ScopedCall create{system_calls.CreateProcessW, counting_refusal};
        const Result<ChildProcess> child = spawn_child(plan, nullptr, c.limit);
        received = nullptr;
        ASSERT_FALSE(child.has_value());
        const auto* error = std::get_if<SystemError>(&child.error().form);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(calls, c.reaches_create_process ? 1 : 0);
        const DWORD expected_error = c.reaches_create_process ? test_refusal : command_line_too_long;
        EXPECT_EQ(error->code, static_cast<std::int32_t>(expected_error));
        if (c.reaches_create_process) {
            EXPECT_EQ(line.size(), rest + c.argument_units);
        }
    }
}

}  // namespace
}  // namespace tovarn
