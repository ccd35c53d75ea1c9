/*
 * Checks the path of an environment from a NUL-separated block into a sorted map, through changes
 * to that map, and back into a block. The map gets its name order from outside, here an ASCII
 * comparison that ignores case, so the tests do not ask the system. That order also decides which
 * names are the same variable. The first tests read blocks, the next ones set variables, and the
 * last ones compare the written block unit by unit, closing NULs included.
 */
#include "platform/environment.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "ascii_names.hpp"
#include "environment_blocks.hpp"

namespace tovarn {
namespace {

using testing::ascii_ordinal_ignoring_case;
using testing::block_of;
using testing::Entries;
using testing::entries_of;

// Builds a map the way the program reads one, through a block. The block is gone when this
// returns, so the map must hold its own copy of the names and values. An empty string among the
// entries would end the block early.
EnvironmentMap map_of(const std::vector<std::u16string>& entries)
{
    EnvironmentMap map(ascii_ordinal_ignoring_case);
    const std::u16string block = block_of(entries);
    add_environment_entries(map, block.c_str());
    return map;
}

void expect_nul_failure(const Failure& failure)
{
    // Null when the failure holds another form; the assertion then leaves this helper before the
    // pointer is used.
    const auto* fixed = std::get_if<FixedMessageFailure>(&failure.form);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->category, ErrorCategory::InvalidInput);
    EXPECT_EQ(fixed->text, "nul byte found in provided data");
}

TEST(EnvironmentEntries, SplitAtTheFirstSeparatorAfterTheFirstUnit)
{
    struct Case {
        const char* what;
        std::vector<std::u16string> block;
        Entries expected;
    };
    // The search for the separator starts at the second unit. In =C:=C:\Work it skips the first =
    // and finds the one after the colon, giving the name =C: and the value C:\Work; in =ABC it
    // finds none, so the entry is dropped. In the sorted row JAVAX comes before JAVA_HOME because
    // uppercase X (0x58) is below the underscore (0x5F); lowercase x (0x78) would come after it.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"plain", {u"A=1"}, {{u"A", u"1"}}},
        {"empty value", {u"A="}, {{u"A", u""}}},
        {"further separators in the value", {u"A=b=c="}, {{u"A", u"b=c="}}},
        {"drive folder name", {u"=C:=C:\\Work"}, {{u"=C:", u"C:\\Work"}}},
        {"name made of the separator", {u"==x"}, {{u"=", u"x"}}},
        {"separator alone is skipped", {u"=", u"B=2"}, {{u"B", u"2"}}},
        {"one unit is skipped", {u"A", u"B=2"}, {{u"B", u"2"}}},
        {"no separator is skipped", {u"NOVALUE", u"B=2"}, {{u"B", u"2"}}},
        {"leading separator only is skipped", {u"=ABC", u"B=2"}, {{u"B", u"2"}}},
        {"names differing in case are one variable: first name, last value",
         {u"Path=a", u"PATH=b", u"path=c"},
         {{u"Path", u"c"}}},
        {"sorted by name, not by the order read",
         {u"windir=C:\\Windows", u"=C:=C:\\Work", u"Path=C:\\Windows\\system32", u"JAVA_HOME=j",
          u"JAVAX=x"},
         {{u"=C:", u"C:\\Work"},
          {u"JAVAX", u"x"},
          {u"JAVA_HOME", u"j"},
          {u"Path", u"C:\\Windows\\system32"},
          {u"windir", u"C:\\Windows"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(entries_of(map_of(c.block)), c.expected);
    }
}

TEST(EnvironmentEntries, StopAtTheFirstEmptyEntry)
{
    // Joined, the units are A=1, NUL, NUL, B=2, NUL, NUL. The entry after A=1 is empty and ends
    // the reading, so B is not seen.
    const std::u16string block = block_of({u"A=1"}) + block_of({u"B=2"});
    EnvironmentMap map(ascii_ordinal_ignoring_case);
    add_environment_entries(map, block.c_str());
    EXPECT_EQ(entries_of(map), (Entries{{u"A", u"1"}}));
}

TEST(EnvironmentMap, SetReplacesTheValueAndKeepsTheFirstName)
{
    EnvironmentMap map = map_of({u"java_home=C:\\jdk", u"Path=p"});
    // Finds java_home, since the order treats the two spellings as equal, and changes only its
    // value.
    map.set(u"JAVA_HOME", u"C:\\jre");
    map.set(u"NEW_Var", u"n");
    EXPECT_EQ(entries_of(map),
              (Entries{{u"java_home", u"C:\\jre"}, {u"NEW_Var", u"n"}, {u"Path", u"p"}}));
}

// Several variables at once onto a map that holds some: each present name keeps its
// spelling, a new name its first spelling, and every name the value given last.
TEST(EnvironmentMap, SetAllIsEachSetInTurn)
{
    struct Case {
        const char* what;
        std::vector<std::u16string> present;
        Entries set;
        Entries expected;
    };
    // In the last row Path is set to 1 and then to 3 under other spellings, so it ends as Path=3.
    // NEW is not there at first: it enters with the spelling NEW and value n, and the later new
    // changes only the value to N.
    const Case cases[] = {
        {"nothing onto nothing", {}, {}, {}},
        {"nothing onto a map", {u"B=1", u"a=2"}, {}, {{u"a", u"2"}, {u"B", u"1"}}},
        {"new names between and around the present ones",
         {u"B=b", u"D=d"},
         {{u"e", u"5"}, {u"C", u"3"}, {u"a", u"1"}},
         {{u"a", u"1"}, {u"B", u"b"}, {u"C", u"3"}, {u"D", u"d"}, {u"e", u"5"}}},
        {"present names set, some more than once",
         {u"Path=p", u"TEMP=t", u"windir=w"},
         {{u"PATH", u"1"}, {u"temp", u"2"}, {u"path", u"3"}, {u"NEW", u"n"}, {u"Windir", u"4"},
          {u"new", u"N"}},
         {{u"NEW", u"N"}, {u"Path", u"3"}, {u"TEMP", u"2"}, {u"windir", u"4"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnvironmentMap map = map_of(c.present);
        map.set_all(c.set);
        EXPECT_EQ(entries_of(map), c.expected);
    }

    // Enough entries that the sort partitions them rather than inserting one by one: four
    // names, each set 16 times under two spellings in turn, first in lower case; the value
    // is the entry's number.
    Entries many;
    for (int i = 0; i < 64; ++i) {
        // Entries 0 to 3 are a to d, 4 to 7 are A to D, and so on. The name a is set last by entry
        // 60, as A, so the result is a with 60. A sort that mixed up equal names could leave
        // another spelling or an earlier value.
        const char16_t letter = static_cast<char16_t>((i / 4 % 2 == 0 ? u'a' : u'A') + i % 4);
        const std::string number = std::to_string(i);
        many.emplace_back(std::u16string(1, letter), std::u16string(number.begin(), number.end()));
    }
    EnvironmentMap map(ascii_ordinal_ignoring_case);
    map.set_all(many);
    EXPECT_EQ(entries_of(map),
              (Entries{{u"a", u"60"}, {u"b", u"61"}, {u"c", u"62"}, {u"d", u"63"}}));
}

TEST(EnvironmentBlock, WorkedExampleByteForByte)
{
    EnvironmentMap map = map_of(
        {u"windir=C:\\Windows", u"=C:=C:\\Work", u"Path=C:\\Windows\\system32", u"java_home=C:\\jdk"});
    // The new value must land under the old spelling, java_home, in the finished block.
    map.set(u"JAVA_HOME", u"C:\\Program Files\\TovarnLauncher\\jre");

    const auto block = build_environment_block(map);
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(*block, block_of({u"=C:=C:\\Work", u"java_home=C:\\Program Files\\TovarnLauncher\\jre",
                                u"Path=C:\\Windows\\system32", u"windir=C:\\Windows"}));
}

TEST(EnvironmentBlock, Layout)
{
    struct Case {
        const char* what;
        std::vector<std::u16string> entries;
        std::u16string expected;
    };
    // The lengths are given because a literal read up to its first NUL would lose the end: A= and
    // two NULs make 4 units. The empty map is written out by hand since block_of gives a single
    // NUL for no entries, while two are expected here.
    const Case cases[] = {
        {"empty map: two NULs and nothing else", {}, std::u16string(2, u'\0')},
        {"empty value", {u"A="}, std::u16string(u"A=\0\0", 4)},
        {"one entry", {u"A=1"}, std::u16string(u"A=1\0\0", 5)},
        {"lone surrogate kept", {std::u16string{u'A', u'=', u'\xDC00'}},
         std::u16string{u'A', u'=', u'\xDC00', u'\0', u'\0'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto block = build_environment_block(map_of(c.entries));
        ASSERT_TRUE(block.has_value());
        EXPECT_EQ(*block, c.expected);
    }
}

TEST(EnvironmentBlock, RefusesNulInANameOrAValue)
{
    // A NUL inside would split the entry for a reader: the name A, NUL, B with value 1 would read
    // as A and then B=1.
    const std::pair<std::u16string, std::u16string> entries[] = {
        {std::u16string(u"A\0B", 3), u"1"},
        {u"A", std::u16string(u"1\0", 2)},
    };
    for (const auto& [name, value] : entries) {
        EnvironmentMap map(ascii_ordinal_ignoring_case);
        map.set(u"OK", u"fine");
        // A map filled from a block cannot hold a NUL, as it ends an entry there, so it goes in
        // through set. The refusal comes when the block is built.
        map.set(name, value);
        const auto block = build_environment_block(map);
        ASSERT_FALSE(block.has_value());
        expect_nul_failure(block.error());
    }
}

}  // namespace
}  // namespace tovarn
