#include "platform/environment.hpp"

namespace tovarn {

namespace {

constexpr char16_t separator = u'=';

bool holds_nul(std::u16string_view text) { return text.find(u'\0') != std::u16string_view::npos; }

}  // namespace

void EnvironmentMap::set(std::u16string_view name, std::u16string_view value)
{
    std::u16string key(name);
    // The comparator may end the run by unwinding; both lookups leave the map untouched.
    auto at = entries_.lower_bound(key);
    if (at != entries_.end() && !entries_.key_comp()(key, at->first)) {
        at->second.assign(value);
    } else {
        entries_.emplace_hint(at, std::move(key), std::u16string(value));
    }
}

void add_environment_entries(EnvironmentMap& map, const char16_t* block)
{
    for (const char16_t* entry = block; *entry != u'\0';) {
        const std::u16string_view text(entry);
        entry += text.size() + 1;

        // The search starts behind the first unit: names such as "=C:" (the current folder
        // of drive C:) begin with the separator.
        const std::size_t at = text.find(separator, 1);
        if (at == std::u16string_view::npos) continue;
        map.set(text.substr(0, at), text.substr(at + 1));
    }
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
