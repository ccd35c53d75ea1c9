#include "platform/environment.hpp"

#include <algorithm>
#include <cstddef>

namespace tovarn {

namespace {

constexpr char16_t separator = u'=';

bool holds_nul(std::u16string_view text) { return text.find(u'\0') != std::u16string_view::npos; }

}  // namespace

void EnvironmentMap::set(std::u16string_view name, std::u16string_view value)
{
    std::vector<Entry> entry;
    entry.emplace_back(name, value);
    set_all(std::move(entry));
}

void EnvironmentMap::set_all(std::vector<Entry> entries)
{
    // The entries are put in order through pointers to them: the present ones, in order
    // already with each name once, then the new ones, sorted by name with a tie broken by
    // their place in the list, so that a run of equal new names keeps the order given.
    std::vector<Entry*> order(entries_.size() + entries.size());
    const auto new_ones = order.begin() + static_cast<std::ptrdiff_t>(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) order[i] = &entries_[i];
    for (std::size_t i = 0; i < entries.size(); ++i) {
        new_ones[static_cast<std::ptrdiff_t>(i)] = &entries[i];
    }
    std::sort(new_ones, order.end(), [this](const Entry* a, const Entry* b) {
        const std::weak_ordering names = compare_(a->first, b->first);
        return names < 0 || (names == 0 && a < b);
    });
    // Merged, a present entry before the new ones of its name.
    std::vector<Entry*> merged_order(order.size());
    std::merge(order.begin(), new_ones, new_ones, order.end(), merged_order.begin(),
               [this](const Entry* a, const Entry* b) { return compare_(a->first, b->first) < 0; });

    // Each run of equal names becomes one entry: the first name, the last value. A failing
    // comparison ends the run by unwinding from here, and the map, some of its strings
    // moved away, is only destroyed.
    std::vector<Entry> merged;
    for (Entry* next : merged_order) {
        if (merged.empty() || compare_(merged.back().first, next->first) != 0) {
            merged.push_back(std::move(*next));
        } else {
            merged.back().second = std::move(next->second);
        }
    }
    entries_ = std::move(merged);
}

void add_environment_entries(EnvironmentMap& map, const char16_t* block)
{
    std::vector<EnvironmentMap::Entry> entries;
    for (const char16_t* entry = block; *entry != u'\0';) {
        const std::u16string_view text(entry);
        entry += text.size() + 1;

        // The search starts behind the first unit: names such as "=C:" (the current folder
        // of drive C:) begin with the separator.
        const std::size_t at = text.find(separator, 1);
        if (at == std::u16string_view::npos) continue;
        entries.emplace_back(text.substr(0, at), text.substr(at + 1));
    }
    map.set_all(std::move(entries));
}

Result<std::u16string> build_environment_block(const EnvironmentMap& map)
{
    // Sized once up front: "name=value" and its NUL per entry, the final NUL, and the
    // extra NUL of an empty block. Growing as it goes would copy a large environment
    // over and over.
    std::size_t units = 1 + (map.empty() ? 1 : 0);
    for (const auto& [name, value] : map) units += name.size() + 1 + value.size() + 1;
    std::u16string block;
    block.reserve(units);
    // Windows finds the end of a block by looking for two NULs in a row, so an empty
    // block is two NULs too: a lone one would be read past.
    if (map.empty()) block.push_back(u'\0');
    for (const auto& [name, value] : map) {
        if (holds_nul(name) || holds_nul(value)) return fixed_failure(nul_in_provided_data);
        block.append(name);
        block.push_back(separator);
        block.append(value);
        block.push_back(u'\0');
    }
    block.push_back(u'\0');
    return block;
}

}  // namespace tovarn
