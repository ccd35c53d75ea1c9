#include "platform/environment.hpp"

#include <algorithm>
#include <cstdint>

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
    // The present entries and then the new ones, in the order given, ordered by name; among
    // equal names that order stays, so that a run of equal names begins with the one seen
    // first and ends with the value set last. Indices are ordered rather than the entries,
    // and a tie is broken by the index. The present entries are in order already, names
    // unique: only the new ones are sorted, then the two merged, O(n + m log m) for n
    // present and m new. (32-bit indices: an environment block of 2^32 entries would not
    // fit in memory.)
    const std::size_t present = entries_.size();
    const auto entry = [&](std::uint32_t index) -> Entry& {
        return index < present ? entries_[index] : entries[index - present];
    };
    const auto before = [&](std::uint32_t a, std::uint32_t b) {
        const std::weak_ordering names = compare_(entry(a).first, entry(b).first);
        return names < 0 || (names == 0 && a < b);
    };
    std::vector<std::uint32_t> indices(present + entries.size());
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint32_t>(i);
    const auto new_ones = indices.begin() + static_cast<std::ptrdiff_t>(present);
    std::sort(new_ones, indices.end(), before);
    std::vector<std::uint32_t> order(indices.size());
    std::merge(indices.begin(), new_ones, new_ones, indices.end(), order.begin(), before);

    // Where each run of equal names begins, found before anything is moved: the comparator
    // may end the run by unwinding, and the map stays untouched until the last line.
    std::vector<char> begins_run(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        begins_run[i] = i == 0 || compare_(entry(order[i - 1]).first, entry(order[i]).first) != 0;
    }
    std::vector<Entry> merged;
    for (std::size_t i = 0; i < order.size(); ++i) {
        Entry& next = entry(order[i]);
        if (begins_run[i]) merged.emplace_back(std::move(next.first), std::u16string());
        merged.back().second = std::move(next.second);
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
