#pragma once

#include <compare>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "base/failure.hpp"

namespace tovarn {

// Three-way order of two environment variable names; equal means the same variable.
using NameComparator = std::weak_ordering (*)(std::u16string_view, std::u16string_view);

// Environment variables ordered by a name comparator. Setting a name that compares
// equal to one already present replaces the value and keeps the name as first seen.
class EnvironmentMap {
public:
    explicit EnvironmentMap(NameComparator compare) : entries_(Less{compare}) {}

    void set(std::u16string_view name, std::u16string_view value);

    [[nodiscard]] auto begin() const { return entries_.begin(); }
    [[nodiscard]] auto end() const { return entries_.end(); }
    [[nodiscard]] std::size_t size() const { return entries_.size(); }
    [[nodiscard]] bool empty() const { return entries_.empty(); }

private:
    struct Less {
        NameComparator compare;
        bool operator()(const std::u16string& a, const std::u16string& b) const
        {
            return compare(a, b) < 0;
        }
    };
    std::map<std::u16string, std::u16string, Less> entries_;
};

// Adds the entries of an environment block as GetEnvironmentStringsW lays it out
// (NUL-terminated "name=value" entries, ended by an empty one), in the order read.
// An entry without "=" after its first unit is skipped.
void add_environment_entries(EnvironmentMap& map, const char16_t* block);

// The child's environment block: "name=value" entries in map order, each followed by
// NUL, then one more NUL. Fails with nul_in_provided_data for a NUL in a name or value.
[[nodiscard]] Result<std::u16string> build_environment_block(const EnvironmentMap& map);

}  // namespace tovarn
