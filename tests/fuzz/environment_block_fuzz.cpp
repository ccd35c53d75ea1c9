// Fuzz target: EnvironmentMap, build_environment_block and add_environment_entries.
//
// Input: lines (see fuzz_input.hpp), each one variable set in order: the name is the line
// up to its first "=" at index 1 or later (a leading "=" belongs to the name), the value
// the rest; a line without such an "=" is a name with an empty value; empty lines are
// skipped. Names are compared by a stand-in for the Win32 comparator: ASCII letters
// folded to upper case, then unit by unit.
//
// Invariants:
//   1. The map holds what a plain model holds: one entry per name (equal names are one
//      variable), under the letter case with which it first came, with the last value set.
//   2. A name or value with a NUL unit makes build_environment_block fail with InvalidInput
//      "nul byte found in provided data"; otherwise it succeeds.
//   3. An empty map gives exactly two NUL units.
//   4. Otherwise the block is the map's entries as "name=value" each followed by one NUL,
//      in strictly ascending comparator order, and one more NUL: it ends with two NULs,
//      and parsed back entry by entry gives the model's entries in that order.
//   5. add_environment_entries reads a block back into the same map.
//   6. add_environment_entries on the input taken as a raw block (NUL-terminated entries)
//      gives what the reading rules give: entries without "=" after the first unit are
//      skipped, the first empty entry ends the block.

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ascii_names.hpp"
#include "fuzz_input.hpp"
#include "platform/environment.hpp"

namespace {

using namespace tovarn;
using namespace tovarn::fuzz;

// The system's name order reduced to ASCII: the block's layout does not depend on which.
constexpr auto compare_folded = tovarn::testing::ascii_ordinal_ignoring_case;

using Entries = std::vector<std::pair<std::u16string, std::u16string>>;

// The map as a list: linear search, then a sort at the end.
struct Model {
    Entries entries;

    void set(std::u16string_view name, std::u16string_view value)
    {
        for (auto& [known, old] : entries) {
            if (compare_folded(known, name) == 0) {
                old.assign(value);
                return;
            }
        }
        entries.emplace_back(name, value);
    }

    Entries sorted() const
    {
        Entries list = entries;
        std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
            return compare_folded(a.first, b.first) < 0;
        });
        return list;
    }
};

Entries entries_of(const EnvironmentMap& map)
{
    Entries list;
    for (const auto& [name, value] : map)
        list.emplace_back(name, value);
    return list;
}

// The reading rules: entries up to each NUL, the first empty one ends the block; the
// name runs to the first "=" at index 1 or later. Reports where the end was found.
Entries parse_block(std::u16string_view block, std::size_t& end, bool& well_formed)
{
    Entries list;
    well_formed = true;
    std::size_t at = 0;
    for (;;) {
        const std::size_t nul = block.find(u'\0', at);
        if (nul == std::u16string_view::npos) {
            well_formed = false;
            end = block.size();
            return list;
        }
        if (nul == at) {
            end = at + 1;
            return list;
        }
        const std::u16string_view entry = block.substr(at, nul - at);
        const std::size_t equals = entry.find(u'=', 1);
        if (equals == std::u16string_view::npos) {
            well_formed = false;
        } else {
            list.emplace_back(entry.substr(0, equals), entry.substr(equals + 1));
        }
        at = nul + 1;
    }
}

bool holds_nul(std::u16string_view text) { return text.find(u'\0') != std::u16string_view::npos; }

std::string show_entries(const Entries& list)
{
    std::string text;
    for (const auto& [name, value] : list)
        text += show(name) + " = " + show(value) + "\n";
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EnvironmentMap map(compare_folded);
    Model model;
    for (const std::u16string& line : decode_fields(data, size)) {
        if (line.empty()) continue;
        const std::size_t equals = line.find(u'=', 1);
        const std::u16string_view name = std::u16string_view(line).substr(0, equals);
        const std::u16string_view value = equals == std::u16string::npos
                                              ? std::u16string_view()
                                              : std::u16string_view(line).substr(equals + 1);
        map.set(name, value);
        model.set(name, value);
    }

    // A NUL set earlier may have been replaced since: what counts is what the map holds.
    const Entries expected = model.sorted();
    bool any_nul = false;
    for (const auto& [name, value] : expected)
        any_nul = any_nul || holds_nul(name) || holds_nul(value);
    check(entries_of(map) == expected, "the map holds the model's entries in order", [&] {
        return "map:\n" + show_entries(entries_of(map)) + "model:\n" + show_entries(expected);
    });
    for (std::size_t i = 1; i < expected.size(); ++i) {
        check(compare_folded(expected[i - 1].first, expected[i].first) < 0,
              "names in strictly ascending order");
    }

    auto built = build_environment_block(map);
    if (any_nul) {
        const FixedMessageFailure* fixed =
            built ? nullptr : std::get_if<FixedMessageFailure>(&built.error().form);
        check(fixed != nullptr && fixed->category == ErrorCategory::InvalidInput &&
                  fixed->text == nul_in_provided_data.text,
              "a NUL in a name or value is refused with the fixed failure");
    } else {
        check(built.has_value(), "a map without NUL gives a block");
        const std::u16string& block = *built;
        if (map.empty()) {
            check(block == std::u16string(2, u'\0'), "an empty map gives exactly two NULs",
                  [&] { return show(block); });
        } else {
            check(block.size() >= 2 && block[block.size() - 1] == u'\0' &&
                      block[block.size() - 2] == u'\0',
                  "the block ends with two NULs", [&] { return show(block); });
            std::size_t end = 0;
            bool well_formed = false;
            const Entries back = parse_block(block, end, well_formed);
            check(well_formed && end == block.size(), "the block is entries and one final NUL",
                  [&] { return show(block); });
            check(back == expected, "the block parses back to the map's entries in order", [&] {
                return "block:\n" + show_entries(back) + "expected:\n" + show_entries(expected);
            });

            EnvironmentMap reread(compare_folded);
            add_environment_entries(reread, block.c_str());
            check(entries_of(reread) == expected, "add_environment_entries reads the block back",
                  [&] { return show_entries(entries_of(reread)); });
        }
    }

    // The input as a raw block, as GetEnvironmentStringsW could hand it over: line feeds
    // become NULs, and two NULs close it so that the reader cannot run past the end.
    std::u16string raw = decode_units(data, size);
    std::replace(raw.begin(), raw.end(), u'\n', u'\0');
    raw.append(2, u'\0');
    std::size_t end = 0;
    bool well_formed = false;
    Model from_raw;
    for (const auto& [name, value] : parse_block(raw, end, well_formed))
        from_raw.set(name, value);
    EnvironmentMap read(compare_folded);
    add_environment_entries(read, raw.c_str());
    check(entries_of(read) == from_raw.sorted(),
          "add_environment_entries follows the reading rules",
          [&] { return show(raw) + "\nread:\n" + show_entries(entries_of(read)); });
    return 0;
}
