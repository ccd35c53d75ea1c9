/*
 * Checks how the launcher compares variable names, reads its own environment and lays overrides
 * over it for a child. The controlled cases put a block built by block_of into crafted_block and
 * let replaced table entries hand it out and log what is given back. capture_environment turns
 * that block into an ordered map, child_environment applies overrides to such a map, and
 * build_environment_block makes a block of it again. The crafted block and the list of freed
 * pointers are globals, so only one CraftedEnvironment may be in use at a time.
 */
#include "platform/environment.hpp"
#include "platform/environment_win32.hpp"

#include <gtest/gtest.h>

#include <compare>
#include <string>
#include <utility>
#include <vector>

#include "base/internal_failure.hpp"
#include "base/win32.hpp"
#include "environment_blocks.hpp"
#include "report/fatal.hpp"
#include "seam.hpp"

namespace tovarn {
namespace {

using testing::ScopedCall;
using testing::block_of;
using testing::Entries;
using testing::entries_of;

// What the seamed environment calls hand out and are given back. The table holds plain
// function pointers, so the replacements reach their state through these.
std::u16string crafted_block;
std::vector<LPWCH> freed_blocks;

// Hands out the string's own storage and not a copy, so crafted_block must not change while the
// code under test reads it.
LPWCH WINAPI give_crafted_block() { return as_wide(crafted_block); }
LPWCH WINAPI give_no_block()
{
    ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}
// Frees nothing, because the pointer belongs to crafted_block; it only notes the address for a
// later comparison.
BOOL WINAPI record_free(LPWCH block)
{
    freed_blocks.push_back(block);
    return TRUE;
}
int WINAPI fail_comparison(LPCWCH, int, LPCWCH, int, BOOL)
{
    ::SetLastError(ERROR_INVALID_PARAMETER);
    // CompareStringOrdinal reports failure as 0; its real answers are 1, 2 and 3 for less, equal
    // and greater.
    return 0;
}

// Serves `entries` as the launcher's environment for the lifetime of the object.
class CraftedEnvironment {
public:
    explicit CraftedEnvironment(const std::vector<std::u16string>& entries)
    {
        // The table entries below are members and already replaced when this body runs; the block
        // has to be filled before the code under test asks for it.
        crafted_block = block_of(entries);
        freed_blocks.clear();
    }
    // The same address that the replaced call hands out, so a test can check that exactly this
    // block was given back.
    [[nodiscard]] LPWCH block() { return as_wide(crafted_block); }

private:
    ScopedCall<decltype(system_calls.GetEnvironmentStringsW)> get_{
        system_calls.GetEnvironmentStringsW, give_crafted_block};
    ScopedCall<decltype(system_calls.FreeEnvironmentStringsW)> free_{
        system_calls.FreeEnvironmentStringsW, record_free};
};

TEST(CompareEnvNames, OrdersByTheSystemsUppercaseTable)
{
    struct Case {
        std::u16string a;
        std::u16string b;
        std::weak_ordering expected;
    };
    // The underscore tells the two foldings apart. It is 0x5F, above X (0x58) but below x (0x78),
    // so JAVA_HOME comes after JAVAX only when letters are folded to upper case. The equals sign,
    // 0x3D, comes before the letters, and a name that is a prefix of another comes first.
    const Case cases[] = {
        {u"JAVA_HOME", u"JAVAX", std::weak_ordering::greater},
        {u"JAVAX", u"JAVA_HOME", std::weak_ordering::less},
        {u"java_home", u"JAVAX", std::weak_ordering::greater},
        {u"=C:", u"A", std::weak_ordering::less},
        {u"=", u"a", std::weak_ordering::less},
        {u"z", u"=Z:", std::weak_ordering::greater},
        {u"Path", u"PATH", std::weak_ordering::equivalent},
        {u"Java_Home", u"JAVA_HOME", std::weak_ordering::equivalent},
        {u"PATH", u"PATHEXT", std::weak_ordering::less},
        {u"windir", u"Path", std::weak_ordering::greater},
        {u"", u"", std::weak_ordering::equivalent},
        {u"", u"A", std::weak_ordering::less},
        {u"A", u"", std::weak_ordering::greater},
        {u"zażółć", u"ZAŻÓŁĆ", std::weak_ordering::equivalent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.a) + " vs " +
                     ::testing::PrintToString(c.b));
        EXPECT_TRUE(compare_env_names(c.a, c.b) == c.expected);
    }
    // Views that carry no pointer at all: the system call refuses a NULL string.
    EXPECT_TRUE(compare_env_names({}, {}) == std::weak_ordering::equivalent);
    EXPECT_TRUE(compare_env_names({}, u"A") == std::weak_ordering::less);
}

TEST(CompareEnvNames, AFailedComparisonIsFatal)
{
    const ScopedCall compare(system_calls.CompareStringOrdinal, fail_comparison);
    // With this handler installed an internal failure arrives as a FatalFailure exception, which
    // the test can catch.
    const ScopedCall reporting(internal_failure_handler, report_internal_failure);
    EXPECT_THROW((void)compare_env_names(u"A", u"B"), FatalFailure);
}

TEST(CaptureEnvironment, ReadsTheBlockInNameOrderAndFreesIt)
{
    // The first unit of an entry belongs to the name, and the separator is the next equals sign.
    // So =C:=C:\Work has the name =C:, and ==x the name = with the value x. A lone = and NOVALUE
    // have no separator and are dropped, while A= keeps an empty value. Path and PATH are one
    // variable: the first spelling stays, the last value wins.
    CraftedEnvironment environment({u"windir=C:\\Windows", u"=C:=C:\\Work", u"Path=C:\\Windows",
                                    u"PATH=C:\\bin", u"=", u"NOVALUE", u"==x", u"A=",
                                    u"JAVAX=x", u"JAVA_HOME=j"});
    const EnvironmentMap map = capture_environment();
    EXPECT_EQ(entries_of(map), (Entries{{u"=", u"x"},
                                        {u"=C:", u"C:\\Work"},
                                        {u"A", u""},
                                        {u"JAVAX", u"x"},
                                        {u"JAVA_HOME", u"j"},
                                        {u"Path", u"C:\\bin"},
                                        {u"windir", u"C:\\Windows"}}));
    EXPECT_EQ(freed_blocks, std::vector<LPWCH>{environment.block()});
}

TEST(CaptureEnvironment, FreesTheBlockWhenAComparisonFails)
{
    // Two entries, because placing the second one in the map needs a comparison with the first.
    CraftedEnvironment environment({u"A=1", u"B=2"});
    const ScopedCall compare(system_calls.CompareStringOrdinal, fail_comparison);
    const ScopedCall reporting(internal_failure_handler, report_internal_failure);
    EXPECT_THROW((void)capture_environment(), FatalFailure);
    // The block is given back once even though an exception leaves the function.
    EXPECT_EQ(freed_blocks, std::vector<LPWCH>{environment.block()});
}

TEST(CaptureEnvironment, NoBlockIsFatal)
{
    // No CraftedEnvironment clears the list here, so entries left by an earlier test are removed
    // by hand.
    freed_blocks.clear();
    const ScopedCall get(system_calls.GetEnvironmentStringsW, give_no_block);
    const ScopedCall release(system_calls.FreeEnvironmentStringsW, record_free);
    const ScopedCall reporting(internal_failure_handler, report_internal_failure);
    EXPECT_THROW((void)capture_environment(), FatalFailure);
    EXPECT_TRUE(freed_blocks.empty());
}

TEST(CaptureEnvironment, SeesAVariableOfTheRealEnvironment)
{
    // The value has an equals sign of its own, which must stay in the value because only the first
    // one after the name separates.
    ASSERT_TRUE(::SetEnvironmentVariableW(L"TOVARN_TEST_VARIABLE", L"a=b"));
    const EnvironmentMap map = capture_environment();
    ::SetEnvironmentVariableW(L"TOVARN_TEST_VARIABLE", nullptr);

    Entries found;
    for (const auto& [name, value] : map) {
        // The lower-case name finds the entry through the comparison that ignores case; the stored
        // name must still have the case in which it was set.
        if (compare_env_names(name, u"tovarn_test_variable") == 0) found.emplace_back(name, value);
    }
    EXPECT_EQ(found, (Entries{{u"TOVARN_TEST_VARIABLE", u"a=b"}}));
}

TEST(ChildEnvironment, OverridesKeepTheParentsCase)
{
    CraftedEnvironment environment(
        {u"windir=C:\\Windows", u"=C:=C:\\Work", u"Path=C:\\Windows\\system32", u"Java_Home=C:\\jdk"});
    // The first override meets Java_Home, which differs only in case: the value is replaced and
    // the parent's spelling kept. The second has no counterpart and is added.
    const EnvironmentOverride overrides[] = {
        {u"JAVA_HOME", u"C:\\Program Files\\TovarnLauncher\\jre"},
        {u"NEW_VARIABLE", u"n"},
    };
    const EnvironmentMap map = child_environment(overrides);
    EXPECT_EQ(freed_blocks, std::vector<LPWCH>{environment.block()});

    const auto block = build_environment_block(map);
    ASSERT_TRUE(block.has_value());
    // Compared as a whole block, so the order and the closing NULs count too: NEW_VARIABLE has
    // moved to its place between Java_Home and Path.
    EXPECT_EQ(*block, block_of({u"=C:=C:\\Work", u"Java_Home=C:\\Program Files\\TovarnLauncher\\jre",
                                u"NEW_VARIABLE=n", u"Path=C:\\Windows\\system32",
                                u"windir=C:\\Windows"}));
}

}  // namespace
}  // namespace tovarn
