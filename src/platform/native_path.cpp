#include "platform/native_path.hpp"

#include <algorithm>

#include "base/unicode.hpp"
#include "platform/path_prefixes.hpp"

namespace tovarn {

namespace {

constexpr char16_t backslash = u'\\';
constexpr char16_t slash = u'/';

// The leading marks (\\, .\ or ?\, UNC\) lie within the first 8 units; there a `/`
// stands for a backslash.
constexpr std::size_t mark_units = 8;

bool is_any_separator(char16_t unit) { return unit == backslash || unit == slash; }

bool is_mark_separator(std::u16string_view path, std::size_t index)
{
    return index < path.size() &&
           (path[index] == backslash || (index < mark_units && path[index] == slash));
}

bool is_ascii_letter(char16_t unit)
{
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
}

// Index of the first unit at or after `from` that ends a name, or the path's end.
std::size_t name_end(std::u16string_view path, std::size_t from, bool slash_ends_it)
{
    std::size_t i = from;
    while (i < path.size() && path[i] != backslash && !(slash_ends_it && path[i] == slash)) ++i;
    return i;
}

// The verbatim mark counts only when it is written with backslashes alone.
std::optional<PathPrefix> parse_verbatim(std::u16string_view path)
{
    const std::size_t after_mark = 4;
    if (path.size() >= mark_units && path.substr(after_mark, 3) == u"UNC" &&
        is_mark_separator(path, 7)) {
        std::size_t end = name_end(path, mark_units, false);
        if (end < path.size()) {
            const std::size_t share_end = name_end(path, end + 1, false);
            if (share_end > end + 1) end = share_end;
        }
        return PathPrefix{PathPrefixKind::VerbatimUnc, end};
    }
    if (path.size() >= 6 && is_ascii_letter(path[4]) && path[5] == u':' &&
        (path.size() == 6 || is_any_separator(path[6]))) {
        return PathPrefix{PathPrefixKind::VerbatimDrive, 6};
    }
    return PathPrefix{PathPrefixKind::Verbatim, name_end(path, after_mark, false)};
}

std::optional<PathPrefix> parse_unc(std::u16string_view path)
{
    const std::size_t server_end = name_end(path, 2, true);
    if (server_end == 2 || server_end == path.size()) return std::nullopt;
    const std::size_t share_end = name_end(path, server_end + 1, true);
    if (share_end == server_end + 1) return std::nullopt;
    return PathPrefix{PathPrefixKind::Unc, share_end};
}

// How a path splits into its prefix, its root and its body.
struct PathShape {
    std::optional<PathPrefix> prefix;
    bool verbatim = false;
    bool rooted = false;
    std::size_t body_start = 0;

    explicit PathShape(std::u16string_view path) : prefix(parse_prefix(path))
    {
        const std::size_t prefix_length = prefix ? prefix->length : 0;
        verbatim = prefix && is_verbatim(prefix->kind);
        rooted = prefix_length < path.size() && is_any_separator(path[prefix_length]);
        body_start = prefix_length + (rooted ? 1 : 0);
    }

    [[nodiscard]] std::size_t prefix_length() const { return prefix ? prefix->length : 0; }

    [[nodiscard]] bool separates(char16_t unit) const
    {
        return unit == backslash || (!verbatim && unit == slash);
    }
};

// A path such as `.\x.exe` or `C:.` begins with a "." that names the current folder
// rather than an empty step, and that "." is a component of its own.
bool has_leading_dot(std::u16string_view path, const PathShape& shape)
{
    if (shape.rooted) return false;
    if (shape.prefix && shape.prefix->kind != PathPrefixKind::Drive) return false;
    const std::size_t at = shape.prefix_length();
    return at < path.size() && path[at] == u'.' &&
           (at + 1 == path.size() || shape.separates(path[at + 1]));
}

// A verbatim path rebuilt item by item: the prefix, an optional root written as `\`,
// then components, with one `\` between two items except right after the root.
class VerbatimBuilder {
public:
    VerbatimBuilder(std::u16string_view prefix, bool rooted) : text_(prefix), prefix_length_(prefix.size())
    {
        if (rooted) add_root();
    }

    void add_root()
    {
        text_.resize(prefix_length_);
        text_ += backslash;
        floor_ = text_.size();
        rooted_ = true;
    }

    void add_component(std::u16string_view component)
    {
        if (text_.size() != floor_ || !rooted_) text_ += backslash;
        text_ += component;
    }

    // Removes the last component; the prefix and the root stay.
    void remove_component()
    {
        if (text_.size() == floor_) return;
        text_.resize(std::max(text_.rfind(backslash), floor_));
    }

    [[nodiscard]] NativePath finish() && { return NativePath{std::move(text_)}; }

private:
    std::u16string text_;
    std::size_t prefix_length_;
    std::size_t floor_ = prefix_length_;
    bool rooted_ = false;
};

// Calls `visit` for each non-empty component of `path` from `from` on.
template <class Visit>
void for_each_component(std::u16string_view path, std::size_t from, bool slash_separates,
                        Visit visit)
{
    std::size_t start = from;
    for (std::size_t i = from; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != backslash && !(slash_separates && path[i] == slash)) {
            continue;
        }
        if (i > start) visit(path.substr(start, i - start));
        start = i + 1;
    }
}

NativePath join_verbatim(std::u16string_view base, const PathShape& base_shape,
                         std::u16string_view component)
{
    VerbatimBuilder path(base.substr(0, base_shape.prefix_length()), base_shape.rooted);
    for_each_component(base, base_shape.body_start, false,
                       [&](std::u16string_view item) { path.add_component(item); });

    if (is_any_separator(component.front())) path.add_root();
    for_each_component(component, 0, true, [&](std::u16string_view item) {
        if (item == u".") return;
        if (item == u"..") {
            path.remove_component();
            return;
        }
        path.add_component(item);
    });
    return std::move(path).finish();
}

}  // namespace

bool is_verbatim(PathPrefixKind kind)
{
    return kind == PathPrefixKind::VerbatimUnc || kind == PathPrefixKind::VerbatimDrive ||
           kind == PathPrefixKind::Verbatim;
}

std::optional<PathPrefix> parse_prefix(std::u16string_view path)
{
    if (path.starts_with(verbatim_prefix)) return parse_verbatim(path);
    if (is_mark_separator(path, 0) && is_mark_separator(path, 1)) {
        if (path.size() >= 4 && path[2] == u'.' && is_mark_separator(path, 3)) {
            return PathPrefix{PathPrefixKind::Device, name_end(path, 4, true)};
        }
        return parse_unc(path);
    }
    if (path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == u':') {
        return PathPrefix{PathPrefixKind::Drive, 2};
    }
    return std::nullopt;
}

bool is_absolute_path(std::u16string_view path)
{
    const PathShape shape(path);
    if (!shape.prefix) return false;
    return shape.prefix->kind != PathPrefixKind::Drive || shape.rooted;
}

std::optional<NativePath> parent_folder(const NativePath& path)
{
    const std::u16string_view units = path.units;
    const PathShape shape(units);
    const bool leading_dot = has_leading_dot(units, shape);
    const std::size_t body = shape.body_start;

    // The start of the component that ends at `end`.
    auto component_start = [&](std::size_t end) {
        std::size_t start = end;
        while (start > body && !shape.separates(units[start - 1])) --start;
        return start;
    };
    // A "." that names nothing: skipped at the end, and cut from the folder.
    auto is_idle_dot = [&](std::size_t start, std::size_t end) {
        return !shape.verbatim && end - start == 1 && units[start] == u'.' &&
               !(leading_dot && start == body);
    };

    std::size_t end = units.size();
    std::optional<std::size_t> last_start;
    while (end > body) {
        if (shape.separates(units[end - 1])) {
            --end;
            continue;
        }
        const std::size_t start = component_start(end);
        if (is_idle_dot(start, end)) {
            end = start;
            continue;
        }
        last_start = start;
        break;
    }
    if (!last_start) return std::nullopt;

    std::size_t cut = *last_start;
    while (cut > body) {
        if (shape.separates(units[cut - 1])) {
            --cut;
            continue;
        }
        const std::size_t start = component_start(cut);
        if (!is_idle_dot(start, cut)) break;
        cut = start;
    }
    return NativePath{std::u16string(units.substr(0, cut))};
}

NativePath join_path(const NativePath& base, std::u16string_view component)
{
    if (parse_prefix(component)) return NativePath{std::u16string(component)};

    const std::u16string_view base_units = base.units;
    const PathShape base_shape(base_units);
    if (base_shape.verbatim && !component.empty()) {
        return join_verbatim(base_units, base_shape, component);
    }

    if (!component.empty() && is_any_separator(component.front())) {
        NativePath result{std::u16string(base_units.substr(0, base_shape.prefix_length()))};
        result.units += component;
        return result;
    }

    NativePath result = base;
    const bool drive_alone = base_shape.prefix &&
                             base_shape.prefix->kind == PathPrefixKind::Drive &&
                             base_shape.prefix->length == base_units.size();
    if (!base_units.empty() && !is_any_separator(base_units.back()) && !drive_alone) {
        result.units += backslash;
    }
    result.units += component;
    return result;
}

Result<std::u16string> to_wide_terminated(const NativePath& path)
{
    if (path.units.find(u'\0') != std::u16string::npos) return fixed_failure(nul_in_winapi_string);
    return path.units;
}

std::u16string to_lossy_text(NativePath path)
{
    std::u16string text = std::move(path.units);
    // In place: each unpaired unit becomes one U+FFFD unit, so the text keeps its length.
    replace_unpaired_surrogates(text);
    return text;
}

}  // namespace tovarn
