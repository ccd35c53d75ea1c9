#pragma once

#include <compare>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/failure.hpp"

namespace tovarn {

// Three-way order of two environment variable names; equal means the same variable.
using NameComparator = std::weak_ordering (*)(std::u16string_view, std::u16string_view);

// Environment variables ordered by a name comparator. Setting a name that compares
// equal to one already present replaces the value and keeps the name as first seen.
class EnvironmentMap {
public:
    using Entry = std::pair<std::u16string, std::u16string>;

    explicit EnvironmentMap(NameComparator compare) : compare_(compare) {}

    // One variable, O(n) for n present: many go through set_all at once.
    void set(std::u16string_view name, std::u16string_view value);

    // Every entry in turn, as set would take them one after the other: the new entries are
    // sorted and merged with the present ones, O(n + m log m) for n present and m new. A
    // comparator that ends the run by unwinding leaves the map to be destroyed, not read.
    void set_all(std::vector<Entry> entries);

    [[nodiscard]] auto begin() const { return entries_.begin(); }
    [[nodiscard]] auto end() const { return entries_.end(); }
    [[nodiscard]] std::size_t size() const { return entries_.size(); }
    [[nodiscard]] bool empty() const { return entries_.empty(); }

private:
    NameComparator compare_;
    // Sorted by compare_, no two names equal.
    std::vector<Entry> entries_;
};

// Adds the entries of an environment block as GetEnvironmentStringsW lays it out
// (NUL-terminated "name=value" entries, ended by an empty one), in the order read.
// An entry without "=" after its first unit is skipped.
void add_environment_entries(EnvironmentMap& map, const char16_t* block);

// The child's environment block: "name=value" entries in map order, each followed by
// NUL, then one more NUL. Fails with nul_in_provided_data for a NUL in a name or value.
[[nodiscard]] Result<std::u16string> build_environment_block(const EnvironmentMap& map);

}  // namespace tovarn
