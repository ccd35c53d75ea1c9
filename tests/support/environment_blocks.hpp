#pragma once

// Environment blocks laid out as the tests want them, and environment maps read back as
// lists of entries.

#include <string>
#include <utility>
#include <vector>

#include "platform/environment.hpp"

namespace tovarn::testing {

using Entries = std::vector<std::pair<std::u16string, std::u16string>>;

// A block as GetEnvironmentStringsW lays it out: each entry followed by NUL, then one more.
inline std::u16string block_of(const std::vector<std::u16string>& entries)
{
    std::u16string block;
    for (const std::u16string& entry : entries) {
        block += entry;
        block.push_back(u'\0');
    }
    block.push_back(u'\0');
    return block;
}

// The map's entries in its own order.
inline Entries entries_of(const EnvironmentMap& map)
{
    Entries entries;
    for (const auto& [name, value] : map) entries.emplace_back(name, value);
    return entries;
}

}  // namespace tovarn::testing
